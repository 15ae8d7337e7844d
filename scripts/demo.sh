#!/usr/bin/env bash
# The demo: Tarnell farms the simulated game through Debian's real adb server.
#   bash scripts/demo.sh [SECONDS] [--quest CODE]
#     SECONDS  how long it runs (default: until two laps of the simulated cellar
#              are done, 15 minutes at most; 600 with --quest; Ctrl-C ends it sooner)
#     --quest  another target instead of the simulated cellar: a code of the quest
#              catalogue resources/quest/quest.json (a scripted quest or a dungeon)
# Everything it writes (adb keys, config.json, logs) stays in a scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
catalogue="$root/resources/quest/quest.json"
asked_seconds=""
cellar=mossyCellar
quest=$cellar
while [ $# -gt 0 ]; do
  case "$1" in
    --quest) quest=${2:?"--quest needs a code of $catalogue"}; shift ;;
    *) asked_seconds=$1 ;;
  esac
  shift
done
[ -n "${TARNELL_DEMO_OFFLINE:-}" ] || bash "$root/scripts/setup.sh"
# The catalogue is the one list of the farm targets: "CODE<tab>NAME" a line.
targets() {
  python3 -c 'import json, sys
for code, entry in json.load(open(sys.argv[1], encoding="utf-8")).items():
    print(code, entry.get("questName", ""), sep="\t")' "$catalogue"
}
quest_name=$(targets | awk -F '\t' -v code="$quest" '$1 == code { print $2 }')
if [ -z "$quest_name" ]; then
  echo "demo: the quest catalogue $catalogue has no \"$quest\"; its codes are: $(targets | cut -f 1 | paste -s -d ' ' -)" >&2
  exit 2
fi
# How the simulated game starts: where the party stands when a scripted quest
# begins (the other targets begin in town).
case "$quest" in
  # About three battles a lap beside its two chests: a lap takes 5 to 6 minutes.
  "$cellar") game=(--encounters 0.01) ;;
  7000G | CaveOfSeperation) game=(--scene ruins) ;;
  fordraig | LBC-oneGorgon | SSC-goldenchest) game=(--scene royal_city) ;;
  *) game=() ;;
esac
# Without SECONDS the cellar runs until two laps are done: the second lap
# summary shows after the third visit to the inn.
laps=""
seconds=$asked_seconds
if [ -z "$seconds" ] && [ "$quest" = "$cellar" ]; then
  laps=2
  seconds=900
  plan="until it has finished $laps laps of \"$quest_name\": about 10 minutes, 15 at most"
else
  seconds=${seconds:-600}
  plan="for $seconds s on \"$quest_name\""
fi
if [ -z "${TARNELL_DEMO_OFFLINE:-}" ]; then
  echo "demo: Tarnell will farm the simulated game $plan (Ctrl-C ends it sooner)."
  if [ -n "$laps" ]; then
    echo "demo: look for the lap summaries \"已完成1次\"$quest_name\"地下城.\" and \"已完成2次…\", the battles"
    echo "demo: (\"战斗\"), the two chests a lap (\"智能开箱\") and the stairs; the second lap ends with the"
    echo "demo: party sent to rest at the inn (\"休息时间到!\")."
  fi
fi
port=16384
build=${TARNELL_BUILD_DIR:-$root/build}
if [ -z "${TARNELL_DEMO_OFFLINE:-}" ]; then
  bash "$root/scripts/build.sh" tarnell tarnell-sim
  # The demo needs nothing but loopback: in network and process namespaces of
  # its own nothing leaves the machine, the adb server is its own, and the
  # emulator recovery's kill by name sees only the demo's processes.
  isolation=(--net --map-root-user --pid --fork --kill-child --mount-proc)
  if unshare "${isolation[@]}" true 2>/dev/null; then
    exec env TARNELL_DEMO_OFFLINE=1 unshare "${isolation[@]}" bash "$0" $asked_seconds --quest "$quest"
  fi
  echo "demo: no network namespace can be made here; the demo shares the adb server at 127.0.0.1:5037"
else
  ip link set lo up
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnell-demo.XXXXXX")
echo "demo: scratch folder $scratch"

# Tarnell's adb client talks to the server at 127.0.0.1:5037. In a network
# namespace of its own the demo has a loopback, and so a server, of its own;
# outside one it shares the port with the tests, which hold this lock.
if [ -z "${TARNELL_DEMO_OFFLINE:-}" ]; then
  lock="${TMPDIR:-/tmp}/tarnell-adb-server.lock"
  exec 9>"$lock"
  if ! flock -n 9; then
    echo "demo: another program (a test run?) holds the adb server's lock $lock; waiting until it lets go"
    until flock -w 30 9; do echo "demo: still waiting for $lock"; done
  fi
else
  echo "demo: its own adb server, in a network namespace of its own"
fi

# The adb server keeps its keys under HOME: give it one of its own.
export HOME="$scratch/home"
mkdir -p "$HOME"
server_was_running=no
if (exec 3<>/dev/tcp/127.0.0.1/5037) 2>/dev/null; then server_was_running=yes; fi

emulator="$scratch/emulator"
# Taps land 0.27 s after they arrive: the input delay the timed chest tap allows for.
bash "$root/sim/launcher/make_emulator_folder.sh" "$emulator" "$build/bin/tarnell-sim" --port "$port" --seed 7 \
  --latency 0.27 "${game[@]}"

tarnell_pid=""
cleanup() {
  set +e
  [ -n "$tarnell_pid" ] && kill "$tarnell_pid" 2>/dev/null && wait "$tarnell_pid" 2>/dev/null
  if [ -f "$emulator/tarnell-sim.pid" ]; then
    kill "$(cat "$emulator/tarnell-sim.pid")" 2>/dev/null
    sleep 1
    echo "demo: what the simulated game went through:"
    tail -n 1 "$emulator/tarnell-sim.log"
  fi
  # Only a server this demo started is stopped.
  [ "$server_was_running" = no ] && adb kill-server >/dev/null 2>&1
  echo "demo: logs are in $scratch/logs"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

adb start-server >/dev/null

if [ ! -x "$build/bin/tarnell" ]; then
  # Without the program, show what works: the simulated game on the real adb server.
  "$emulator/MuMuPlayer.exe" &
  sleep 1
  adb connect "127.0.0.1:$port"
  adb -s "127.0.0.1:$port" exec-out screencap -p >"$scratch/screen.png"
  echo "demo: tarnell is not built; the simulated game's screen is in $scratch/screen.png"
  exit 0
fi

# The emulator is not running yet: Tarnell's own recovery starts it ("refused").
cat >"$scratch/config.json" <<JSON
{
  "_FARMTARGET_TEXT": "$quest_name",
  "_FARMTARGET": "$quest",
  "_SMARTDISARMCHEST": true,
  "_WHOWILLOPENIT": 0,
  "_SKIPCOMBATRECOVER": false,
  "_SKIPCHESTRECOVER": false,
  "_SYSTEMAUTOCOMBAT": false,
  "_AOE_ONCE": true,
  "_AUTO_AFTER_AOE": false,
  "_ACTIVE_REST": true,
  "_RESTINTERVEL": 1,
  "_KARMAADJUST": "+0",
  "_EMUPATH": "$emulator/MuMuPlayer.exe",
  "_ADBPORT": $port,
  "LAST_VERSION": "",
  "LATEST_VERSION": null,
  "_SPELLSKILLCONFIG": ["KANTIOS", "SAoLABADIOS", "LAHALITO", "maerlik", "FPS"]
}
JSON

cd "$scratch"
laps_done() { cat "$scratch"/logs/log_* 2>/dev/null | grep -c "已完成[0-9]*次\"$quest_name\"地下城" || true; }
echo "demo: running tarnell --headless $plan"
started=$SECONDS
"$build/bin/tarnell" --headless --no-update-check --config "$scratch/config.json" &
tarnell_pid=$!
while kill -0 "$tarnell_pid" 2>/dev/null && [ $((SECONDS - started)) -lt "$seconds" ]; do
  [ -n "$laps" ] && [ "$(laps_done)" -ge "$laps" ] && break
  sleep 2
done
if [ "$quest" = "$cellar" ]; then
  echo "demo: Tarnell finished $(laps_done) laps of \"$quest_name\" in $((SECONDS - started)) s"
fi

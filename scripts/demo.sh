#!/usr/bin/env bash
# The demo: Tarnell farms the simulated game through Debian's real adb server.
#   bash scripts/demo.sh [SECONDS] [--quest CODE]
#     SECONDS  how long it runs (default 600; Ctrl-C ends it sooner)
#     --quest  a scripted quest instead of the simulated cellar: 7000G, fordraig,
#              repelEnemyForces, LBC-oneGorgon, SSC-goldenchest, CaveOfSeperation or gaintKiller
# Everything it writes (adb keys, config.json, logs) stays in a scratch folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=600
quest=mossyCellar
quests="7000G fordraig repelEnemyForces LBC-oneGorgon SSC-goldenchest CaveOfSeperation gaintKiller"
while [ $# -gt 0 ]; do
  case "$1" in
    --quest) quest=${2:?"--quest needs a code: one of $quests"}; shift ;;
    *) seconds=$1 ;;
  esac
  shift
done
# What the simulated game shows first for each target, and the target's name in the catalogue.
case "$quest" in
  mossyCellar) quest_name="苔藓地窖(模拟)"; scene=() ;;
  7000G) quest_name="7000G"; scene=(--scene ruins) ;;
  fordraig) quest_name="佛德莱格的匕首"; scene=(--scene royal_city) ;;
  repelEnemyForces) quest_name="击退敌势力"; scene=() ;;
  LBC-oneGorgon) quest_name="牛洞: 一牛"; scene=(--scene royal_city) ;;
  SSC-goldenchest) quest_name="忍洞: 金箱"; scene=(--scene royal_city) ;;
  CaveOfSeperation) quest_name="约定之剑"; scene=(--scene ruins) ;;
  gaintKiller) quest_name="巨人"; scene=() ;;
  *) echo "demo: no simulated scenes for \"$quest\"; try one of: $quests" >&2; exit 2 ;;
esac
port=16384
build=${TARNELL_BUILD_DIR:-$root/build}
if [ -z "${TARNELL_DEMO_OFFLINE:-}" ]; then
  bash "$root/scripts/setup.sh"
  bash "$root/scripts/build.sh" tarnell tarnell-sim
  # The program looks for a new release at start. The demo needs nothing but
  # loopback, so it runs in a network namespace of its own where possible.
  if unshare --net --map-root-user true 2>/dev/null; then
    exec env TARNELL_DEMO_OFFLINE=1 unshare --net --map-root-user bash "$0" "$seconds" --quest "$quest"
  fi
  echo "demo: no network namespace can be made here; the release check will try the network"
else
  ip link set lo up
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tarnell-demo.XXXXXX")
echo "demo: scratch folder $scratch"

# The adb server's port is fixed: wait while a test holds it (the tests' lock).
exec 9>"${TMPDIR:-/tmp}/tarnell-adb-server.lock"
flock 9

# The adb server keeps its keys under HOME: give it one of its own.
export HOME="$scratch/home"
mkdir -p "$HOME"
server_was_running=no
if (exec 3<>/dev/tcp/127.0.0.1/5037) 2>/dev/null; then server_was_running=yes; fi

emulator="$scratch/emulator"
# Taps land 0.27 s after they arrive: the input delay the timed chest tap allows for.
bash "$root/sim/launcher/make_emulator_folder.sh" "$emulator" "$build/bin/tarnell-sim" --port "$port" --seed 7 \
  --latency 0.27 "${scene[@]}"

tarnell_pid=""
timer_pid=""
cleanup() {
  set +e
  [ -n "$timer_pid" ] && kill "$timer_pid" 2>/dev/null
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
echo "demo: running tarnell --headless for $seconds s against the simulated game"
"$build/bin/tarnell" --headless --config "$scratch/config.json" &
tarnell_pid=$!
sleep "$seconds" &
timer_pid=$!
wait -n "$tarnell_pid" "$timer_pid" || true

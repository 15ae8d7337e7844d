#!/usr/bin/env bash
# Makes a folder that plays the emulator for Tarnell: the launcher
# "MuMuPlayer.exe" (what _EMUPATH points at), "adb.exe" (Debian's adb, where
# Tarnell looks for the emulator's own adb) and emulator.conf.
#   make_emulator_folder.sh FOLDER TARNELL_SIM [tarnell-sim arguments...]
set -euo pipefail
if [ $# -lt 2 ]; then
  echo "usage: $0 FOLDER TARNELL_SIM [ARGS...]" >&2
  exit 2
fi
folder=$1
sim=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
shift 2
here=$(cd "$(dirname "$0")" && pwd)
adb=$(command -v adb) || { echo "adb is not installed" >&2; exit 2; }
mkdir -p "$folder"
cp "$here/MuMuPlayer.exe" "$folder/MuMuPlayer.exe"
chmod +x "$folder/MuMuPlayer.exe"
ln -sf "$adb" "$folder/adb.exe"
{
  echo "sim=$sim"
  for arg in "$@"; do echo "arg=$arg"; done
} >"$folder/emulator.conf"

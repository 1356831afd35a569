#!/usr/bin/env bash
# The installed station: installs the build tree into a fresh prefix, checks what the tester needs there and the run
# paths of every installed program and library, then starts the installed tester as an operator would, from a
# folder with no build tree and in a home of its own (no RZ5KTEST_APP_DIR, no library path), on the installed
# kelbus-sim mapped to COM1 in the home's port map. Waits until the tester has set up its per-user program folder
# from the installed files, run its first-run handling (the INI file saved with the per-user report folder), opened
# COM1 with the installed libraries and identified the simulated controller; then ends it and the simulator.
# The operator's hands (a module preloaded into the tester, copied out of the build tree) answer the first start's
# prompts with "later" and write every window they see; a window they were not told of fails the test at once, with
# what it says, instead of leaving the tester waiting for an answer.
# Usage: check-installed-station.sh <build folder> <operator's hands module>
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/rz5k-station-XXXXXX")"
pids=()
# Waits that end on what the programs did with the processor time they had, never on the wall clock (the machine may
# be loaded), and always with a reason.
source "$top/cmake/install/processor-time-waits.sh"
trap 'stop; rm -rf "$work"' EXIT

fail() {
  echo "check-installed-station: $*" >&2
  local log
  for log in install.log tester.out kelbus-sim.log hands.log; do
    [ -s "$work/$log" ] && { echo "--- $log" >&2; tail -n 40 "$work/$log" >&2; }
  done
  exit 1
}
[ -r "${2:-}" ] || fail "no operator's hands: ${2:-}"
mkdir "$work/hands"
hands="$work/hands/$(basename "$2")"
cp "$2" "$hands"
: > "$work/hands.log"
prefix="$work/prefix"
data="$prefix/share/RZ5KTest"
say "installing into $prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install failed"
for path in bin/RZ5KTest bin/kelbus-sim bin/rz5k-access-hash share/RZ5KTest/access.ini share/RZ5KTest/RZ5KTest.ini \
  share/RZ5KTest/FirstRun.Flg lib/libToolbox37.so lib/libKelbus55.so lib/libTelh55.so; do
  [ -e "$prefix/$path" ] || fail "not installed: $path"
done
for name in IUT_Ctl.dat IUT_Cbl.dat IUT_Rlb.dat TSysErr.log; do
  cmp -s "$top/tester/data/$name" "$data/$name" || fail "$name not installed as shipped"
done
bash "$top/cmake/install/check-runpaths.sh" --expect "$prefix/bin/RZ5KTest" --expect "$prefix/bin/kelbus-sim" \
  --expect "$prefix/lib/libToolbox37.so" --expect "$prefix/lib/libGpibBridge15.so" "$prefix" ||
  fail "installed files with a run path taken from the current folder"
say "installed files and their run paths checked"

# The operator's session: a home of its own, a folder without a build tree, nothing of the build's environment.
home="$work/home"
station="$work/station"
mkdir -p "$home/.config/Toolbox37" "$station" "$work/runtime" "$work/tmp"
chmod 700 "$work/runtime"
session=(env -i "PATH=/usr/local/bin:/usr/bin:/bin" "HOME=$home" "XDG_RUNTIME_DIR=$work/runtime" "TMPDIR=$work/tmp"
  "LANG=C.UTF-8" "QT_QPA_PLATFORM=offscreen")
cd "$station"

"${session[@]}" "$prefix/bin/kelbus-sim" --testkit controller --address 0 --trace > "$work/kelbus-sim.out" \
  2> "$work/kelbus-sim.log" &
pids+=($!)
passive=($!)
reported_pty() { pty="$(head -n 1 "$work/kelbus-sim.out" 2> /dev/null)" && [[ "$pty" == /dev/* ]]; }
wait_for "the simulator's terminal" 60 reported_pty
printf '[Ports]\r\nCOM1=%s\r\n' "$pty" > "$home/.config/Toolbox37/serial-ports.ini"

"${session[@]}" "LD_PRELOAD=$hands" "RZ5K_HANDS_REPORT=$work/hands.log" "RZ5K_HANDS_LOOK_ONLY=1" \
  "$prefix/bin/RZ5KTest" > "$work/tester.out" 2>&1 &
app_pid=$!
pids+=("$app_pid")
say "the installed tester started (pid $app_pid)"

# The per-user program folder, set up from the installed files; the first-run handling saved the INI file with its
# defaults put in place and the report folder in the per-user folder.
folder="$home/.local/share/RZ5KTest"
# A window the hands were not told of ends the test at once: nothing answers it, and the tester waits for an answer.
no_unexpected_window() {
  ! grep -q '^unexpected ' "$work/hands.log" || fail "a window the operator was not told of: $(grep '^unexpected ' "$work/hands.log")"
}
saved_by_first_run() { no_unexpected_window; grep -qx "GeneralReportFolder= *$folder/Reports"$'\r' "$folder/RZ5KTest.ini" 2> /dev/null; }
wait_for "the first-run handling's saved INI file in $folder" 300 saved_by_first_run
for name in IUT_Ctl.dat IUT_Cbl.dat IUT_Rlb.dat TSysErr.log; do
  cmp -s "$data/$name" "$folder/$name" || fail "$name not set up in the per-user folder"
done
[ -e "$folder/FirstRun.Flg" ] || [ -e "$folder/FirstRun~.Flg" ] || fail "no first-run flag in the per-user folder"
[ -d "$folder/Reports" ] || fail "no report folder in the per-user folder"
[ -e "$folder/access.ini" ] && fail "the access file was copied into the per-user folder"
[ -z "$(find "$station" -mindepth 1)" ] || fail "the tester wrote into the folder it was started from"

# COM1 open on the simulator's terminal, with the installed libraries (none of the build tree).
holds_port() { no_unexpected_window; bash "$top/tester/shell/run/holds-open.sh" "$app_pid" "$pty"; }
wait_for "the tester to open COM1 ($pty)" 300 holds_port
maps="$(cat /proc/"$app_pid"/maps)"
for lib in libToolbox37.so libKelbus55.so libTelh55.so; do
  grep -q " $prefix/lib/$lib\$" <<< "$maps" || fail "$lib is not the installed one"
done
grep -q " $build/" <<< "$maps" && fail "the installed tester loaded files of the build tree"

identified() { no_unexpected_window; awk -f "$top/tester/shell/run/identified.awk" "$work/kelbus-sim.out"; }
wait_for "the controller's identification in the simulator's trace" 300 identified

no_unexpected_window
say "ending the tester"
kill "$app_pid"
wait_end "the tester's end" 30 "$app_pid"
wait "$app_pid" 2> /dev/null || true
stop
echo "check-installed-station: installed, run paths clean, per-user folder set up with first-run handling," \
  "controller identified by the installed tester"

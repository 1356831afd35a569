#!/usr/bin/env bash
# The station whatever letters its user's folders carry: one folder at a time is given a name with "ü", "é" or "Ω"
# (the user's home, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR, RZ5KTEST_APP_DIR, the install prefix, and the
# clone `make run` runs from), everything else as in check-installed-station.sh: the installed tester (or make run's
# tester) on a simulated controller of its own, in a session of its own, the operator's hands (preloaded) answering the
# first start's prompts with "later". Each row says what comes:
#   up       the station on the simulated controller: the tester holds the terminal the user's port map names for COM1
#            open and its main window says "Online"; the first-run flag of its program folder acknowledged
#            (FirstRun~.Flg, no FirstRun.Flg; make run lays no flag); a window the hands were not told of fails the row
#   refused  a folder the program keeps as text has no Windows-1252 form: the start ends with the reason, naming the
#            folder readably ("<U+03A9>"), and makes nothing there
# The prefix rows share one installation, renamed from row to row, beside a namesake whose "Ω" became "?": its files
# are never used. Usage: check-station-names.sh <build folder> <operator's hands module>
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
work="$(mktemp -d "${TMPDIR:-/tmp}/rz5k-names-XXXXXX")"
pids=()
row="set-up"
# Waits that end on the processor time the programs had, never on the wall clock (the machine may be loaded).
source "$top/cmake/install/processor-time-waits.sh"
trap 'stop; rm -rf "$work"' EXIT

fail() {
  echo "check-station-names: $row: $*" >&2
  local log
  for log in install.log tester.out kelbus-sim.log hands.log run.out; do
    [ -s "$work/$log" ] && { echo "--- $log" >&2; tail -n 40 "$work/$log" >&2; }
  done
  exit 1
}
[ -r "${2:-}" ] || fail "no operator's hands: ${2:-}"
mkdir "$work/hands"
hands="$work/hands/$(basename "$2")"
cp "$2" "$hands"

# One installation; the prefix rows rename it. The namesake of its "Ω" name holds an installation of its own.
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install failed"
cp -r "$prefix" "$work/prefix-?"
chmod -R u+w "$work/prefix-?/share/RZ5KTest"
printf '[Settings]\r\nDealerName=Namesake\r\n' > "$work/prefix-?/share/RZ5KTest/RZ5KTest.ini"

# The clone make run runs from: its run script and test data, and a build folder with the built programs (the tester
# with the operator's hands).
clone="$work/clone"
mkdir -p "$clone/tester/shell" "$clone/build/bin"
cp -r "$top/tester/shell/run" "$clone/tester/shell/run"
cp -r "$top/tester/data" "$clone/tester/data"
ln -s "$build/bin/kelbus-sim" "$clone/build/bin/kelbus-sim"
printf '#!/bin/sh\nLD_PRELOAD=%q exec %q "$@"\n' "$hands" "$build/bin/RZ5KTest" > "$clone/build/bin/RZ5KTest"
chmod +x "$clone/build/bin/RZ5KTest"

no_unexpected_window() {
  ! grep -q '^unexpected ' "$work/hands.log" || fail "a window the operator was not told of: $(grep '^unexpected ' "$work/hands.log")"
}
online() { grep -qx 'line Online' "$work/hands.log"; }
holds_port() { bash "$top/tester/shell/run/holds-open.sh" "$app_pid" "$pty"; }
up() { no_unexpected_window && online && holds_port; }
# The refusal's box, or a failure at any other window. One reading of the report for both: the hands write a window's
# "shown" line before the "unexpected" one, so the refusal's own box is never taken for another window.
refusal_shown() {
  local seen
  seen="$(cat "$work/hands.log" 2> /dev/null)"
  grep -q '^shown .*The program folder could not be set up!' <<< "$seen" && return
  ! grep -q '^unexpected ' <<< "$seen" || fail "a window the operator was not told of: $(grep '^unexpected ' <<< "$seen")"
  return 1
}
reported_pty() { pty="$(head -n 1 "$work/kelbus-sim.out" 2> /dev/null)" && [[ "$pty" == /dev/* ]]; }
# The readable form of a folder in the tester's messages: "Ω" as "<U+03A9>".
readable() { sed 's/Ω/<U+03A9>/g' <<< "$1"; }

# run_row <variable> <letter> <expected>: one start with that variable's folder named with the letter.
n=0
run_row() {
  local variable="$1" letter="$2" expected="$3"
  row="$variable with \"$letter\""
  n=$((n + 1))
  local r="$work/r$n"
  local home="$r/home" config="" data="" runtime="$r/runtime" app_dir="" installed="$prefix"
  case "$variable" in
    HOME) home="$r/home-$letter" ;;
    XDG_CONFIG_HOME) config="$r/config-$letter" ;;
    XDG_DATA_HOME) data="$r/data-$letter" ;;
    XDG_RUNTIME_DIR) runtime="$r/runtime-$letter" ;;
    RZ5KTEST_APP_DIR) app_dir="$r/Station-$letter" ;;
    prefix) installed="$work/prefix-$letter"; mv "$prefix" "$installed"; prefix="$installed" ;;
    "make run") local moved="$work/Prüfstand-$letter/src"  # the clone moved, without the run folder of its last row
                rm -rf "$clone/build/run"; mkdir -p "$(dirname "$moved")"; mv "$clone" "$moved"; clone="$moved" ;;
  esac
  mkdir -p "$home" "$runtime" "$r/tmp"
  chmod 700 "$runtime"
  : > "$work/hands.log"
  rm -f "$work/tester.out" "$work/kelbus-sim.out" "$work/kelbus-sim.log" "$work/run.out"
  local session=(env -i "PATH=/usr/local/bin:/usr/bin:/bin" "HOME=$home" "XDG_RUNTIME_DIR=$runtime" "TMPDIR=$r/tmp"
    "LANG=C.UTF-8" "QT_QPA_PLATFORM=offscreen" "RZ5K_HANDS_REPORT=$work/hands.log" "RZ5K_HANDS_LOOK_ONLY=1")
  [ -z "$config" ] || session+=("XDG_CONFIG_HOME=$config")
  [ -z "$data" ] || session+=("XDG_DATA_HOME=$data")
  [ -z "$app_dir" ] || session+=("RZ5KTEST_APP_DIR=$app_dir")
  local folder="${data:-$home/.local/share}/RZ5KTest"

  if [ "$variable" = "make run" ]; then
    # make run as its Makefile runs it, from the clone's top: its own simulator, port map and run folder.
    local run="$clone/build/run"
    (cd "$clone" && exec "${session[@]}" BUILD_DIR=build RZ5K_RUN_TRACE=1 bash tester/shell/run/run.sh) \
      > "$work/run.out" 2>&1 &
    local script_pid=$!
    pids=("$script_pid")
    if [ "$expected" = refused ]; then
      ended_or_window() { no_unexpected_window && ! kill -0 "$script_pid" 2> /dev/null; }
      wait_for "make run's end" 60 ended_or_window
      pids=()
      local status=0
      wait "$script_pid" || status=$?
      [ "$status" = 1 ] || fail "make run ended with $status"
      grep -qx "run: $clone/build/run: the name has characters that Windows-1252 cannot hold; nothing was written" "$work/run.out" ||
        fail "make run said: $(cat "$work/run.out")"
      [ ! -e "$run" ] || fail "make run made its run folder"
      echo "check-station-names: $row: refused"
      return
    fi
    wait_for "make run's tester" 60 test -s "$run/RZ5KTest.pid"
    app_pid="$(cat "$run/RZ5KTest.pid")"
    pids=("$(cat "$run/kelbus-sim.pid")" "$app_pid")
    passive=("${pids[0]}")
    pty="$(sed -n 's/^COM1=//p' "$run/serial-ports.ini")"
    wait_for "the station on the simulated controller" 300 up
    # The INI file holds the report folder as Windows-1252 text.
    grep -qx "GeneralReportFolder=$(printf '%s' "$run/Reports" | iconv -f UTF-8 -t WINDOWS-1252)" "$run/RZ5KTest.ini" ||
      fail "the report folder in RZ5KTest.ini is not $run/Reports in Windows-1252"
    pids=("$script_pid")
    kill "$app_pid"
    wait_end "make run's end" 60 "$script_pid"
    wait "$script_pid" || true
    pids=()
    echo "check-station-names: $row: up"
    return
  fi

  # The simulated controller, mapped to COM1 in the user's port map (found, never named by TOOLBOX37_SERIAL_PORTS).
  "${session[@]}" "$prefix/bin/kelbus-sim" --testkit controller --address 0 > "$work/kelbus-sim.out" \
    2> "$work/kelbus-sim.log" &
  pids=($!)
  passive=($!)
  wait_for "the simulator's terminal" 60 reported_pty
  mkdir -p "${config:-$home/.config}/Toolbox37"
  printf '[Ports]\r\nCOM1=%s\r\n' "$pty" > "${config:-$home/.config}/Toolbox37/serial-ports.ini"
  if [ -n "$app_dir" ]; then
    # A station folder as an operator lays one out: the installed files, writable.
    folder="$app_dir"
    mkdir -m 700 "$folder"
    cp "$prefix"/share/RZ5KTest/{RZ5KTest.ini,IUT_Ctl.dat,IUT_Cbl.dat,IUT_Rlb.dat,TSysErr.log,FirstRun.Flg} "$folder"
    chmod u+w "$folder"/*
  fi
  (cd "$r/tmp" && exec "${session[@]}" "LD_PRELOAD=$hands" "$prefix/bin/RZ5KTest") > "$work/tester.out" 2>&1 &
  app_pid=$!
  pids+=("$app_pid")

  if [ "$expected" = refused ]; then
    wait_for "the refusal" 120 refusal_shown
    local shown
    shown="$(readable "$folder")"
    grep -qF "\"RZ-5000 Tester\": The program folder could not be set up! $shown $shown: the name has characters that Windows-1252 cannot hold | [OK]" "$work/hands.log" ||
      fail "not refused with the reason: $(grep '^shown ' "$work/hands.log")"
    if [ -n "$app_dir" ]; then
      [ -e "$folder/FirstRun.Flg" ] && [ ! -e "$folder/FirstRun~.Flg" ] || fail "the refused start acknowledged the flag"
    else
      [ ! -e "$folder" ] || fail "the refused start made $folder"
    fi
    stop
    echo "check-station-names: $row: refused"
    return
  fi

  wait_for "the station on the simulated controller" 300 up
  [ -e "$folder/FirstRun~.Flg" ] && [ ! -e "$folder/FirstRun.Flg" ] || fail "the first-run flag in $folder was not acknowledged"
  [ "$(head -n 1 "$runtime/RZ5KTest.lock")" = "$app_pid" ] || fail "the instance lock is not in $runtime"
  ! grep -q 'Namesake' "$folder/RZ5KTest.ini" || fail "the program folder was set up from the namesake $work/prefix-?"
  stop
  echo "check-station-names: $row: up"
}

# The table: where a folder must become text, "Ω" (which Windows-1252 cannot hold) is refused; a folder the program
# only hands back to the system (the port map's, the lock's, the installation's) may carry any letter. The prefix
# rows come last: from the first of them on, the installation keeps a renamed prefix.
while read -r variable ue e omega; do
  [ "$variable" != make-run ] || variable="make run"
  run_row "$variable" ü "$ue"
  run_row "$variable" é "$e"
  run_row "$variable" Ω "$omega"
done << 'TABLE'
HOME              up  up  refused
XDG_CONFIG_HOME   up  up  up
XDG_DATA_HOME     up  up  refused
XDG_RUNTIME_DIR   up  up  up
RZ5KTEST_APP_DIR  up  up  refused
make-run          up  up  refused
prefix            up  up  up
TABLE
echo "check-station-names: every row as expected"

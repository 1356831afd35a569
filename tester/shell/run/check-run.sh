#!/usr/bin/env bash
# The process-level check of `make run`: the run script against kelbus-sim on a pseudo-terminal, the tester
# offscreen, in a temporary run folder. Checks the prepared folder, the simulator's terminal in the port map, that
# the tester's settings store opened COM1 on it (the tester holds the terminal open) and that the simulator's trace
# shows the controller's full identification; that a second start while it runs touches nothing; then ends the
# tester and checks that the script stopped the simulator. The operator's hands (a module preloaded into the run,
# where the build has it) acknowledge the bus driver's warning of an unstable receive timer, as an operator at a busy
# machine does, and write every window they see; a window they were not told of fails the check at once with what
# it says. Usage: check-run.sh <build folder> [<operator's hands module>]
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="$(cd "$1" && pwd)"
hands="${2:+$(realpath "$2")}"
work="$(mktemp -d)"
script_pid=""
app_pid=""
sim_pid=""
pids=()
# Waits that end on what the programs did with the processor time they had, never on the wall clock (the machine may
# be loaded), and always with a reason.
source "$top/cmake/install/processor-time-waits.sh"
# Whatever still runs ends, the tester first, then the simulator and the run script (SIGKILL after a grace).
cleanup() {
  pids=($script_pid $sim_pid $app_pid)
  stop
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-run: $*" >&2
  echo "--- run output" >&2
  cat "$work/run.out" >&2 || true
  if [ -s "$run/kelbus-sim.out" ]; then
    echo "--- the simulator's last lines" >&2
    tail -n 10 "$run/kelbus-sim.out" >&2
  fi
  if [ -s "$work/hands.log" ]; then
    echo "--- the tester's windows (the operator's hands)" >&2
    tail -n 20 "$work/hands.log" >&2
  fi
  exit 1
}

# A run folder whose name holds what a replacement text or a shell could read as more ("&", a blank, "\").
run="$work/run & co\\1"
# The session's own runtime folder (instance lock) and home: nothing is shared with other tests.
mkdir -p "$work/runtime" "$work/home/.config"
chmod 700 "$work/runtime"
: > "$work/hands.log"
operator=()
[ -z "$hands" ] || operator=("LD_PRELOAD=$hands" "RZ5K_HANDS_REPORT=$work/hands.log" "RZ5K_HANDS_LOOK_ONLY=1")
env "${operator[@]}" QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" \
  XDG_CONFIG_HOME="$work/home/.config" RZ5K_RUN_DIR="$run" RZ5K_RUN_TRACE=1 BUILD_DIR="$build" \
  bash "$top/tester/shell/run/run.sh" > "$work/run.out" 2>&1 &
script_pid=$!
say "run script started (pid $script_pid)"

# Until the tester is up, the run script is the program watched.
pids=("$script_pid")
wait_for "the tester's start" 60 test -s "$run/RZ5KTest.pid"
app_pid="$(cat "$run/RZ5KTest.pid")"
sim_pid="$(cat "$run/kelbus-sim.pid")"
# From here on the tester and the simulator: a wait fails when either ends, when together they had the budget's
# processor time without getting there, or when the tester sits blocked (the simulator only answers).
pids=("$sim_pid" "$app_pid")
passive=("$sim_pid")
say "tester pid $app_pid, simulator pid $sim_pid"

# The prepared run folder.
grep -qxF "GeneralReportFolder=$run/Reports" "$run/RZ5KTest.ini" || fail "report folder not set in RZ5KTest.ini"
grep -qx "DealerName=Demo Dealer" "$run/RZ5KTest.ini" || fail "dealer name missing"
for name in IUT_Ctl.dat IUT_Cbl.dat IUT_Rlb.dat TSysErr.log; do
  cmp -s "$top/tester/data/$name" "$run/$name" || fail "$name not copied"
done
[ -d "$run/Reports" ] || fail "no report folder"
pty="$(sed -n 's/^COM1=//p' "$run/serial-ports.ini")"
[ "$pty" = "$(head -n 1 "$run/kelbus-sim.out")" ] || fail "COM1 is not the simulator's terminal"
kill -0 "$sim_pid" 2> /dev/null || fail "the simulator is not running"
say "run folder prepared, COM1 mapped to $pty"

# The settings store opened COM1: the tester holds the simulator's terminal open.
# A window the hands were not told of ends the check at once: nothing answers it, and the tester waits for an answer.
no_unexpected_window() {
  ! grep -q '^unexpected ' "$work/hands.log" || fail "a window the operator was not told of: $(grep '^unexpected ' "$work/hands.log")"
}
holds_port() { no_unexpected_window; bash "$top/tester/shell/run/holds-open.sh" "$app_pid" "$pty"; }
wait_for "the tester to open COM1 ($pty)" 60 holds_port

# The full identification in the simulator's trace: the controller's device information (its ID 0601-1234 in the
# reply) and then the identification's closing battery control 112, each on slave address 0.
identified() { no_unexpected_window; awk -f "$top/tester/shell/run/identified.awk" "$run/kelbus-sim.out"; }
wait_for "the full identification in the simulator's trace" 120 identified
while read -r line; do say "the operator's hands $line"; done < <(grep '^clicked ' "$work/hands.log" || true)

# A second start while this one runs touches nothing and starts nothing, through the same run folder (its pid file)
# or another one (the tester's instance lock): the first session's port map, pid files and settings stay as they
# are, no simulator starts, and the first tester and simulator go on.
snapshot() {
  local name
  for name in serial-ports.ini RZ5KTest.pid kelbus-sim.pid RZ5KTest.ini; do
    stat -c '%n %s %Y.%y' "$run/$name" && md5sum < "$run/$name"
  done
}
before="$(snapshot)"
# (Bounded: a start that got as far as the tester would wait offscreen on its "already running" box.)
second() {
  QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work/runtime" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    RZ5K_RUN_DIR="$1" BUILD_DIR="$build" timeout 60 bash "$top/tester/shell/run/run.sh" > "$work/second.out" 2>&1
}
for folder in "$run" "$work/other-run"; do
  say "a second start through $folder"
  status=0
  second "$folder" || status=$?
  [ "$status" = 1 ] || fail "a second start through $folder ended with $status"
  grep -q "^run: the tester already runs (pid $app_pid, .*); nothing was started or changed$" "$work/second.out" ||
    fail "a second start through $folder said: $(cat "$work/second.out")"
done
[ -e "$work/other-run" ] && fail "a second start made a run folder"
[ "$(snapshot)" = "$before" ] || fail "a second start changed the first session's files"
kill -0 "$app_pid" 2> /dev/null || fail "the first tester ended"
kill -0 "$sim_pid" 2> /dev/null || fail "the first simulator ended"

# The tester ends; the script stops the simulator and ends.
say "ending the tester"
kill "$app_pid"
wait_end "the tester's end" 30 "$app_pid"
app_pid=""
wait_end "the run script's end (it stops the simulator)" 30 "$script_pid"
wait "$script_pid" || true
script_pid=""
running "$sim_pid" && fail "the simulator still runs after the run script ended"
sim_pid=""
[ -e "$run/kelbus-sim.pid" ] && fail "the simulator's pid file stayed"
echo "check-run: run folder prepared, simulator on $pty, COM1 opened by the tester, controller identified," \
  "a second start refused untouched, simulator stopped"

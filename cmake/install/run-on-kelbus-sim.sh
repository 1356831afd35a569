#!/bin/bash
# Runs a client of the Kelbus libraries on kelbus-sim: starts the simulator, maps COM1 to the terminal it prints in
# a port map of the run's own (TOOLBOX37_SERIAL_PORTS, so no real port is touched), runs the client on COM1 and
# stops the simulator. The client's output follows the lines of the steps, whole. The waits end with a reason
# (processor-time-waits.sh): a simulator or client that ends, or sits blocked, fails the run with what it showed.
# Usage: run-on-kelbus-sim.sh KELBUS_SIM WORK_DIR CLIENT [ARGUMENTS...]
set -u
sim=$1 work=$2
shift 2
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
pids=()
source "$top/cmake/install/processor-time-waits.sh"
trap stop EXIT

fail() {
  echo "run-on-kelbus-sim: $*" >&2
  local log
  for log in kelbus-sim.out kelbus-sim.err client.out; do
    [ -s "$work/$log" ] && { echo "--- $log" >&2; tail -n 20 "$work/$log" >&2; }
  done
  exit 1
}

"$sim" > "$work/kelbus-sim.out" 2> "$work/kelbus-sim.err" &
pids+=($!)
reported_tty() { tty="$(head -n 1 "$work/kelbus-sim.out" 2> /dev/null)" && [ -c "$tty" ]; }
wait_for "kelbus-sim's terminal" 60 reported_tty
passive=("${pids[0]}")
printf '[Ports]\nCOM1=%s\n' "$tty" > "$work/serial-ports.ini"

TOOLBOX37_SERIAL_PORTS="$work/serial-ports.ini" "$@" > "$work/client.out" 2>&1 &
client=$!
pids+=("$client")
ended() { ! running "$client"; }
wait_for "the client's end" 120 ended
status=0
wait "$client" || status=$?
cat "$work/client.out"
exit "$status"

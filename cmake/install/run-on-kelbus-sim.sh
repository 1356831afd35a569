#!/bin/bash
# Runs a client of the Kelbus libraries on kelbus-sim: starts the simulator, maps COM1 to the terminal it prints in
# a port map of the run's own (TOOLBOX37_SERIAL_PORTS, so no real port is touched), runs the client on COM1 and
# stops the simulator. Usage: run-on-kelbus-sim.sh KELBUS_SIM WORK_DIR CLIENT [ARGUMENTS...]
set -u
sim=$1 work=$2
shift 2
exec {out}< <(exec "$sim")
pid=$!
trap 'kill "$pid" 2>/dev/null' EXIT
if ! read -r -u "$out" tty || [ ! -c "$tty" ]; then
  echo "kelbus-sim printed no terminal" >&2
  exit 1
fi
printf '[Ports]\nCOM1=%s\n' "$tty" > "$work/serial-ports.ini"
TOOLBOX37_SERIAL_PORTS="$work/serial-ports.ini" "$@"

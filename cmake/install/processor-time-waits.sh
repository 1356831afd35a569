# Waits of the install tests that hold on a busy machine: sourced by their scripts, which keep the processes they
# watch (and end at their exit, `stop`) in the array `pids` and give a function `fail`. A wait has no wall-clock limit: it ends when what it waits for
# came, when a watched process ended, or when the watched processes together have had the given seconds of processor
# time (what they are owed to get there) without getting there; ctest's limit stays the only clock.

# Ends the watched processes (the tests' exit trap), the last started first: a tester ends before the simulator it
# talks to, so it never reopens the simulator's terminal number after the kernel has handed it to another test.
stop() {
  local i pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[i]}"
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  pids=()
}

# Processor seconds (user and system) the processes have had so far.
cpu_seconds() {
  local pid ticks total=0
  for pid in "$@"; do
    ticks="$(awk '{print $14 + $15}' "/proc/$pid/stat" 2> /dev/null)" || continue
    total=$((total + ${ticks:-0}))
  done
  echo $((total / $(getconf CLK_TCK)))
}

# wait_for <what> <processor seconds> <command...>: until the command succeeds.
wait_for() {
  local what="$1" budget="$2"
  shift 2
  local pid
  until "$@"; do
    for pid in "${pids[@]}"; do kill -0 "$pid" 2> /dev/null || fail "a program ended while waiting for $what"; done
    [ "$(cpu_seconds "${pids[@]}")" -lt "$budget" ] || fail "$what did not come in $budget s of processor time"
    sleep 0.2
  done
}

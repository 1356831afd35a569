# Waits of the test tools' scripts that hold on a busy machine and always end with a reason. Sourced by the scripts,
# which keep the processes they watch (and end at their exit, `stop`) in the array `pids`, those of them that only
# answer (a simulator, idle while nobody talks to it) also in `passive`, and give a function `fail` (which shows the
# script's logs, the last lines of the programs' output and the windows the operator's hands saw, and exits). A wait has no wall-clock limit of its own. It ends when what it waits for
# came; when a watched program ended; when the watched programs (with the programs they started) have had the given
# seconds of processor time (what they are owed to get there) without getting there; or when a watched program that
# is not passive has used next to no processor time for `idle_limit` seconds on the clock while it did not come: a
# program that sits blocked (a box nobody answers, a terminal that takes nothing, a signal it does not act on) never
# gets there, however busy the machine, where a program held back by the load still gets its share. Each failure names what was
# awaited and what the programs showed (their state, windows and the last lines of their output); each step says
# one line (`say`), so a test stopped from outside shows where it stood.

idle_limit="${idle_limit:-60}"
# Processor time that counts as next to none over `idle_limit` seconds (clock ticks): a program blocked in a box's
# event loop uses a tick or two a minute, one at work (a calibration, a bus exchange, a start) seconds.
idle_ticks="${idle_ticks:-10}"
# How long a program may take to end on SIGTERM before stop() sends SIGKILL (seconds on the clock).
stop_grace="${stop_grace:-30}"

say() { echo "${0##*/}: $*"; }

# The clock ticks (user and system) each process and the processes it started, still running, have had so far: one
# line each, in the order given. A passive program it started counts for itself only (a simulator's idle loop is no
# sign of life of the script that started it).
tree_ticks() {
  { cat /proc/[0-9]*/stat 2> /dev/null || true; } | awk -v roots="$*" -v passive="${passive[*]-}" '
    { pid = $1; rest = $0; sub(/^.*\) /, "", rest); split(rest, f, " "); parent[pid] = f[2]; ticks[pid] = f[12] + f[13] }
    END {
      n = split(roots, root, " ")
      for (i = 1; i <= n; i++) at[root[i]] = i
      split(passive, list, " ")
      for (i in list) answers[list[i]] = 1
      for (pid in parent)
        for (p = pid; p != "" && p > 1; p = parent[p])
          if (p in at) { sum[at[p]] += ticks[pid]; break }
          else if (p in answers) break
      for (i = 1; i <= n; i++) print sum[i] + 0
    }'
}


# Whether the process still runs (a zombie has ended).
running() {
  local state
  state="$(awk '{ sub(/^.*\) /, ""); print $1 }' "/proc/$1/stat" 2> /dev/null)" || return 1
  [ -n "$state" ] && [ "$state" != Z ] && [ "$state" != X ]
}

# What each watched process and the processes it started show: state, where it waits, processor time; then what the
# script's `fail` shows of their windows and output.
show_programs() {
  local pid child
  for pid in "$@"; do
    for child in $pid $({ cat /proc/[0-9]*/stat 2> /dev/null || true; } | awk -v root="$pid" '
        { pid = $1; rest = $0; sub(/^.*\) /, "", rest); split(rest, f, " "); parent[pid] = f[2] }
        END { for (p in parent) for (q = parent[p]; q != "" && q > 1; q = parent[q]) if (q == root) { print p; break } }'); do
      [ -r "/proc/$child/stat" ] || { echo "  pid $child: ended"; continue; }
      echo "  pid $child ($(cat "/proc/$child/comm" 2> /dev/null)): $(awk '{ sub(/^.*\) /, "")
        print "state " $1 ", " $12 + $13 " ticks of processor time" }' "/proc/$child/stat" 2> /dev/null)," \
        "waiting in $(cat "/proc/$child/wchan" 2> /dev/null || echo '?')"
    done
  done
}

# Fails the wait for <what> with the reason, after what the programs showed.
fail_wait() {
  local what="$1" reason="$2"
  {
    echo "${0##*/}: waiting for $what: $reason; the programs watched:"
    show_programs "${pids[@]}"
  } >&2
  fail "$what did not come: $reason"
}

# wait_for <what> <processor seconds> <command...>: until the command succeeds.
wait_for() {
  local what="$1" budget="$2"
  shift 2
  say "waiting for $what"
  local i pid total started=$SECONDS hz
  hz="$(getconf CLK_TCK)"
  # Per watched program: the processor time it (with the programs it started) had at the last mark, and when.
  local -a ticks=() marks=() since=()
  mapfile -t marks < <(tree_ticks "${pids[@]}")
  for i in "${!pids[@]}"; do since[i]=$SECONDS; done
  until "$@"; do
    for pid in "${pids[@]}"; do running "$pid" || "$@" || fail_wait "$what" "pid $pid ended"; done
    mapfile -t ticks < <(tree_ticks "${pids[@]}")
    total=0
    for i in "${!pids[@]}"; do total=$((total + ticks[i])); done
    [ "$total" -lt $((budget * hz)) ] || fail_wait "$what" "not in $budget s of processor time"
    for i in "${!pids[@]}"; do
      [[ " ${passive[*]-} " != *" ${pids[i]} "* ]] || continue
      if [ $((ticks[i] - marks[i])) -gt "$idle_ticks" ] || [ "${ticks[i]}" -lt "${marks[i]}" ]; then
        marks[i]="${ticks[i]}"
        since[i]=$SECONDS
      elif [ $((SECONDS - since[i])) -ge "$idle_limit" ]; then
        fail_wait "$what" "pid ${pids[i]} ($(cat "/proc/${pids[i]}/comm" 2> /dev/null)) used next to no processor time for $idle_limit s (blocked)"
      fi
    done
    sleep 0.5
  done
  say "$what: came after $((SECONDS - started)) s"
}

# wait_end <what> <processor seconds> <pid>: until the process ended (it need not be a child), on the same terms.
wait_end() {
  local pids=("$3")
  wait_for "$1" "$2" eval '! running "${pids[0]}"'
}

# Ends the watched processes (the tests' exit trap), the last started first: a tester ends before the simulator it
# talks to, so it never reopens the simulator's terminal number after the kernel has handed it to another test. Each
# gets SIGTERM and `stop_grace` seconds to end, then SIGKILL; a child of the script is reaped.
stop() {
  local i pid since
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    pid="${pids[i]}"
    kill "$pid" 2> /dev/null || continue
    since=$SECONDS
    while running "$pid" && [ $((SECONDS - since)) -lt "$stop_grace" ]; do sleep 0.1; done
    if running "$pid"; then
      say "pid $pid did not end $stop_grace s after SIGTERM: SIGKILL"
      kill -KILL "$pid" 2> /dev/null || true
    fi
    wait "$pid" 2> /dev/null || true
  done
  pids=()
}

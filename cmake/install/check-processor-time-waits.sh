#!/usr/bin/env bash
# The waits of the test tools' scripts (processor-time-waits.sh) end, each with its reason: a watched program that
# sits blocked fails the wait (a passive one does not, nor keeps the one that started it alive), so do one that ends
# and programs that used their budget of processor time; stop() ends a program that ignores SIGTERM with SIGKILL.
# Each case runs in a shell of its own, with short limits, and its output is checked.
# Usage: check-processor-time-waits.sh
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
errors=0

# case <name> <expected status> <expected text> <script>: runs the script after the waits with idle_limit 3 s and
# stop_grace 1 s, bounded on the clock (a wait that never ends is the fault looked for).
case_() {
  local name="$1" expected_status="$2" expected="$3" script="$4" status=0
  timeout -s KILL 120 bash -c "set -euo pipefail
    idle_limit=3 stop_grace=1
    source '$top/cmake/install/processor-time-waits.sh'
    fail() { echo \"fail: \$*\"; exit 1; }
    pids=()
    trap stop EXIT
    $script" > "$work/$name.out" 2>&1 || status=$?
  if [ "$status" != "$expected_status" ] || ! grep -qF -- "$expected" "$work/$name.out"; then
    echo "check-processor-time-waits: $name: status $status (expected $expected_status), output:" >&2
    cat "$work/$name.out" >&2
    echo "--- (expected to find: $expected)" >&2
    errors=$((errors + 1))
  else
    echo "check-processor-time-waits: $name: $(grep -F -- "$expected" "$work/$name.out" | head -n 1)"
  fi
}

# A program that sits blocked (stopped, as one waiting for an answer that never comes uses no processor either).
case_ blocked 1 "fail: the answer did not come: pid" '
  sleep 600 &
  pids+=($!)
  kill -STOP $!
  wait_for "the answer" 600 false'
grep -q "used next to no processor time for 3 s (blocked)" "$work/blocked.out" &&
  grep -q "): state T, .* waiting in " "$work/blocked.out" ||
  { echo "check-processor-time-waits: blocked: the reason or the program's state is missing" >&2; errors=$((errors + 1)); }

# A passive program (a simulator nobody talks to) is not judged: the wait goes on until what it waits for comes.
case_ passive 0 "the file: came after" '
  sleep 600 &
  pids+=($!)
  passive=($!)
  (sleep 5; : > "'"$work"'/came") &
  wait_for "the file" 600 test -e "'"$work"'/came"'

# A script blocked waiting for a passive program it started (a simulator that does not end on its signal): the
# passive program's processor time is no sign of life of the script.
case_ passive-child 1 "fail: the script's end did not come: pid" '
  bash -c "sh -c \"while :; do :; done\" & echo \$! > '"$work"'/child; wait" &
  pids+=($!)
  wait_for "the child" 60 test -s "'"$work"'/child"
  passive=("$(cat "'"$work"'/child")")
  pids+=("${passive[0]}")
  wait_end "the script'"'"'s end" 600 "${pids[0]}"'
grep -q "(bash) used next to no processor time for 3 s (blocked)" "$work/passive-child.out" ||
  { echo "check-processor-time-waits: passive-child: no reason" >&2; errors=$((errors + 1)); }

# A program that ends.
case_ ended 1 "fail: the answer did not come: pid" '
  sh -c "sleep 1" &
  pids+=($!)
  wait_for "the answer" 600 false'
grep -q "ended$" "$work/ended.out" || { echo "check-processor-time-waits: ended: no reason" >&2; errors=$((errors + 1)); }

# Programs at work that used their budget of processor time.
case_ budget 1 "fail: the answer did not come: not in 1 s of processor time" '
  sh -c "while :; do :; done" &
  pids+=($!)
  wait_for "the answer" 1 false'

# stop() ends a program that ignores SIGTERM; wait_end waits for one that is no child.
case_ stop 0 "did not end 1 s after SIGTERM: SIGKILL" '
  sh -c "trap \"\" TERM; echo \$\$ > '"$work"'/pid; while :; do sleep 0.1; done" &
  pids+=($!)
  wait_for "the pid" 60 test -s "'"$work"'/pid"
  stop
  ! kill -0 "$(cat "'"$work"'/pid")" 2> /dev/null || { echo "still runs"; exit 1; }
  sleep 600 &
  other=$!
  (sleep 1; kill $other) &
  wait_end "the end of sleep" 60 $other
  echo ended'
grep -q "^ended$" "$work/stop.out" || { echo "check-processor-time-waits: stop: wait_end did not end" >&2; errors=$((errors + 1)); }

[ "$errors" = 0 ] || exit 1
echo "check-processor-time-waits: every wait ended with its reason"

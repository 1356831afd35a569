#!/usr/bin/env bash
# README's recipe for the installed station on the simulated controller, word for word, as a plain user: installs the
# build tree into a fresh prefix, takes the recipe's commands from README ("Installing the station"), runs the first
# (the simulator) and, once it has printed its terminal, the others in one shell of the user's, with <prefix> and the
# example terminal replaced by the real ones. The operator's hands (the module RZ5K_HANDS, preloaded into the tester
# only) answer the first start's prompts with "later" and press "Test Controller" once the line is "Online"; the test
# passes when that run has passed.
# As root the session runs as the user nobody (setpriv); a machine where no plain user can be had skips (status 77).
# No wall-clock limit of its own: the waits end when the programs have had their share of processor time (what they
# are owed) without getting there, when one of them ends or sits blocked, or at ctest's limit; each says why.
# Usage: check-readme-simulator-recipe.sh <build folder> <operator hands module>
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "$1" && pwd)"
hands="$(realpath "$2")"
work="$(mktemp -d "${TMPDIR:-/tmp}/rz5k-recipe-XXXXXX")"
pids=()
# Waits that end on what the programs did with the processor time they had, never on the wall clock (the machine may
# be loaded), and always with a reason.
source "$top/cmake/install/processor-time-waits.sh"
trap 'stop; rm -rf "$work"' EXIT

fail() {
  echo "check-readme-simulator-recipe: $*" >&2
  local log
  for log in install.log kelbus-sim.err session.log hands.log; do
    [ -s "$work/$log" ] && { echo "--- $log" >&2; tail -n 40 "$work/$log" >&2; }
  done
  exit 1
}

[ -r "$hands" ] || fail "no operator's hands: $2"

# The plain user the recipe runs as.
if [ "$(id -u)" -ne 0 ]; then
  as_user=()
  user_id="$(id -u)"
elif command -v setpriv > /dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2> /dev/null; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  user_id=65534
else
  echo "check-readme-simulator-recipe: skipped: running as root, and no plain user can be had here (setpriv to nobody failed)"
  exit 77
fi

# The recipe: the fenced block after README's line that introduces it; a comment after a command is not run.
recipe=()
while IFS= read -r line; do
  recipe+=("$(sed -E 's/[[:space:]]+#[[:space:]].*$//' <<< "$line")")
done < <(awk '/To try the installed station on the simulated controller/ {want = 1; next}
              want && /^```/ {if (inside) exit; inside = 1; next}
              inside {print}' "$top/README.md")
[ "${#recipe[@]}" -ge 3 ] || fail "README holds no recipe for the simulated controller"
[[ "${recipe[0]}" == "<prefix>/bin/kelbus-sim "* ]] || fail "the recipe does not start with the simulator: ${recipe[0]}"
[ "${recipe[-1]}" = "<prefix>/bin/RZ5KTest" ] || fail "the recipe does not end with the tester: ${recipe[-1]}"

prefix="$work/prefix"
say "installing into $prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log" 2>&1 || fail "cmake --install failed"
home="$work/jürgen"  # the plain user's home has a "ü", as at a bench whose users carry German names
mkdir -p "$home" "$work/runtime" "$work/tmp"
chmod 755 "$work"
chmod 700 "$work/runtime"
chmod 1777 "$work/tmp"
[ -z "${as_user[*]}" ] || chown "$user_id" "$home" "$work/runtime"
: > "$work/hands.log"
chmod 666 "$work/hands.log"
session=("${as_user[@]}" env -i "PATH=/usr/local/bin:/usr/bin:/bin" "HOME=$home" "XDG_RUNTIME_DIR=$work/runtime"
  "TMPDIR=$work/tmp" "LANG=C.UTF-8" "QT_QPA_PLATFORM=offscreen")
cd "$work/tmp"

sim_line="${recipe[0]//<prefix>/$prefix}"
"${session[@]}" bash -c "exec $sim_line" > "$work/kelbus-sim.out" 2> "$work/kelbus-sim.err" &
pids+=($!)
passive=($!)
reported_pty() { pty="$(head -n 1 "$work/kelbus-sim.out" 2> /dev/null)" && [[ "$pty" == /dev/* ]]; }
wait_for "the simulator's terminal" 60 reported_pty

setup=""
for line in "${recipe[@]:1:${#recipe[@]}-2}"; do
  line="${line//<prefix>/$prefix}"
  setup+="${line//\/dev\/pts\/3/$pty}"$'\n'
done
tester="${recipe[-1]//<prefix>/$prefix}"
"${session[@]}" "RZ5K_HANDS_REPORT=$work/hands.log" bash -c "set -e
$setup
LD_PRELOAD='$hands' exec $tester" > "$work/session.log" 2>&1 &
pids+=($!)
say "the recipe's session started (pid $!)"

ended() { grep -q '^result \|^unexpected ' "$work/hands.log"; }
wait_for "the controller test's end" 600 ended
grep -q '^unexpected ' "$work/hands.log" && fail "a prompt the operator was not told of: $(grep '^unexpected ' "$work/hands.log")"
grep -q '^result Passed$' "$work/hands.log" || fail "Test Controller did not pass: $(grep '^result ' "$work/hands.log")"
[ "$(stat -c %u "$home/.local/share/RZ5KTest/RZ5KTest.ini")" = "$user_id" ] || fail "the INI file is not the user's"
echo "check-readme-simulator-recipe: README's recipe as user $user_id: Test Controller passed on the installed kelbus-sim"

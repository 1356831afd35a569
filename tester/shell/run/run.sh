#!/usr/bin/env bash
# `make run`: the tester on the simulated controller. Prepares the run folder once (settings, test data files),
# starts kelbus-sim on a pseudo-terminal, maps COM1 to it in the run folder's own port map, runs the tester with
# "/NoSplash" and stops the simulator when the tester ends. The user's own configuration and port map are never
# touched.
#   BUILD_DIR        the build folder (default: build beside this repository's top)
#   RZ5K_RUN_DIR     the run folder (default: $BUILD_DIR/run)
#   RZ5K_RUN_TRACE   1: the simulator writes every bus cycle to kelbus-sim.out in the run folder
# With --check it only checks whose the tree, the build folder and the run folder are (below) and ends: `make run`
# does that before it installs, configures or builds anything.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
# A folder's path as given, made absolute and without a trailing "/" (the folder need not exist yet).
absolute() {
  local path="$1"
  case "$path" in /*) ;; *) path="$PWD/$path" ;; esac
  while [ "$path" != / ] && [ "${path%/}" != "$path" ]; do path="${path%/}"; done
  echo "$path"
}
build="$(absolute "${BUILD_DIR:-$top/build}")"
run="$(absolute "${RZ5K_RUN_DIR:-$build/run}")"
templates="$top/tester/shell/run"
sim="$build/bin/kelbus-sim"
tester="$build/bin/RZ5KTest"

# `make run` writes in the tree, the build folder and the run folder, and the tester takes a program folder of the
# user's own or of root's, never one everyone may write in: each of the three (or, before it exists, the first part
# of its path that does) must belong to the user running this, or to root (a plain user writes in a folder of root's
# only where root lets them), a link as well as what it leads to; the run folder must not be a link. So root never
# works in a plain user's tree (`sudo make run`), and nothing is written before this has passed.
refuse() {
  echo "run: $*; nothing was written" >&2
  exit 1
}
check_owner() {
  local what="$1" where="$2" owner
  while [ ! -e "$where" ] && [ ! -L "$where" ]; do where="$(dirname "$where")"; done
  for owner in "$(stat -c %u "$where")" "$(stat -L -c %u "$where" 2> /dev/null || true)"; do
    if [ -n "$owner" ] && [ "$owner" != "$(id -u)" ] && [ "$owner" != 0 ]; then
      refuse "$where ($what) belongs to another user (uid $owner); run make run as that user"
    fi
  done
}
check_owner "the tree" "$top"
check_owner "the build folder" "$build"
check_owner "the run folder" "$run"
[ -L "$run" ] && refuse "the run folder $run is a link; make run works in a folder of its own"
if [ -d "$run" ] && (( 8#$(stat -c %a "$run") & 8#002 )); then
  refuse "everyone may write in $run; the tester refuses such a program folder"
fi
# The tester keeps its program folder as Windows-1252 text (so does the INI file its report folder): a run folder
# whose name has no Windows-1252 form is refused before anything is made (the tester would refuse it too).
if ! printf '%s' "$run" | iconv -f UTF-8 -t WINDOWS-1252 > /dev/null 2>&1; then
  refuse "$run: the name has characters that Windows-1252 cannot hold"
fi
[ "${1:-}" = --check ] && exit 0

for program in "$sim" "$tester"; do
  [ -x "$program" ] || { echo "run: $program is missing (build first: make run)" >&2; exit 1; }
done

# A tester that runs already is left alone: this start touches nothing (no run folder, port map, pid file or
# simulator) and ends. Both the run folder's pid file and the tester's own instance lock (a lock file whose
# first line is the holder's pid, in the runtime folder as Qt finds it, else in the user's cache folder) name it.
tester_pid_in() {
  local pid
  pid="$(head -n 1 "$1" 2> /dev/null)" || return 1
  [[ "$pid" =~ ^[0-9]+$ ]] || return 1
  [ "$(cat "/proc/$pid/comm" 2> /dev/null)" = RZ5KTest ] || return 1
  echo "$pid"
}
runtime="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}/runtime-$(id -un)}"
for holder in "$run/RZ5KTest.pid" "$runtime/RZ5KTest.lock" "${XDG_CACHE_HOME:-$HOME/.cache}/RZ5KTest/RZ5KTest.lock"; do
  if pid="$(tester_pid_in "$holder")"; then
    echo "run: the tester already runs (pid $pid, $holder); nothing was started or changed" >&2
    exit 1
  fi
done

mkdir -p "$run"
run="$(cd "$run" && pwd)"
if [ ! -f "$run/RZ5KTest.ini" ]; then
  mkdir -p "$run/Reports"
  # The report folder goes in literally (a path is text to awk, never a pattern, a command or a replacement whose "&"
  # or "\" would mean something), in the INI file's Windows-1252.
  REPORT_FOLDER="$(printf '%s' "$run/Reports" | iconv -f UTF-8 -t WINDOWS-1252)" LC_ALL=C \
    awk '{ line = $0; out = ""
           while ((at = index(line, "@REPORT_FOLDER@")) > 0) {
             out = out substr(line, 1, at - 1) ENVIRON["REPORT_FOLDER"]; line = substr(line, at + 15)
           }
           print out line }' \
    "$templates/RZ5KTest.ini.in" > "$run/RZ5KTest.ini.tmp"
  mv "$run/RZ5KTest.ini.tmp" "$run/RZ5KTest.ini"
fi
for name in IUT_Ctl.dat IUT_Cbl.dat IUT_Rlb.dat TSysErr.log; do
  [ -f "$run/$name" ] || cp "$top/tester/data/$name" "$run/$name"
done

# The tester's settings store puts the bus driver on slave address 0: the simulated controller answers there.
sim_args=(--address 0)
if "$sim" --help 2>&1 | grep -q -- '--testkit'; then sim_args+=(--testkit controller); fi
if [ "${RZ5K_RUN_TRACE:-0}" = 1 ]; then sim_args+=(--trace); fi
out="$run/kelbus-sim.out"
: > "$out"
"$sim" "${sim_args[@]}" > "$out" 2> "$run/kelbus-sim.log" &
sim_pid=$!
echo "$sim_pid" > "$run/kelbus-sim.pid"
app_pid=""
stop() {
  [ -n "$app_pid" ] && kill "$app_pid" 2> /dev/null || true
  kill "$sim_pid" 2> /dev/null || true
  wait "$sim_pid" 2> /dev/null || true
  rm -f "$run/kelbus-sim.pid" "$run/RZ5KTest.pid"
}
trap stop EXIT
trap 'exit 130' INT TERM

pty=""
for _ in $(seq 1 200); do
  pty="$(head -n 1 "$out" 2> /dev/null || true)"
  [ -n "$pty" ] && break
  kill -0 "$sim_pid" 2> /dev/null || break
  sleep 0.1
done
case "$pty" in
  /dev/*) ;;
  *) echo "run: kelbus-sim did not report its terminal (see $run/kelbus-sim.log)" >&2; exit 1 ;;
esac
printf '; port map of make run (rewritten at every start)\n[Ports]\nCOM1=%s\n' "$pty" > "$run/serial-ports.ini"
echo "run: simulated controller on $pty; the tester's files are in $run"

RZ5KTEST_APP_DIR="$run" TOOLBOX37_SERIAL_PORTS="$run/serial-ports.ini" "$tester" /NoSplash "$@" &
app_pid=$!
echo "$app_pid" > "$run/RZ5KTest.pid"
status=0
wait "$app_pid" || status=$?
app_pid=""
exit "$status"

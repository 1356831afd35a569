#!/usr/bin/env bash
# `make install` builds no tests: runs the configuration step that `make -n install` names (in a temporary folder,
# for a temporary prefix), then lists what building its build step's folder links (ninja -t commands): the tester
# and the simulators, but no test program, test support library or benchmark.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() {
  echo "check-install-builds-no-tests: $*" >&2
  exit 1
}

cd "$top"
# The recipe's commands, continuation lines joined.
commands="$(env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -s -n install PREFIX="$work/prefix" INSTALL_BUILD_DIR="$work/install-build" \
  BUILD_DIR="$work/build" JOBS=2 | sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}')"
configure="$(grep -E '^cmake -S ' <<< "$commands")" || fail "make install configures nothing: $commands"
folder="$(sed -n 's/^cmake --build \([^ ]*\) .*/\1/p' <<< "$commands")"
[ -n "$folder" ] || fail "make install builds nothing: $commands"
bash -c "$configure" > "$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; fail "configuration failed"; }

# What building the folder's default target links: the outputs of its link commands.
ninja -C "$folder" -t commands all | grep -oE ' -o (bin|lib)/[^ ]+|ar [a-z]+ [^ ]+\.a' | sed -E 's/^ *-o //; s/^ar [a-z]+ //' |
  sort -u > "$work/outputs" || true
grep -qx 'bin/RZ5KTest' "$work/outputs" || fail "the tester is not built: $(tr '\n' ' ' < "$work/outputs")"
grep -qx 'bin/kelbus-sim' "$work/outputs" || fail "kelbus-sim is not built"
if grep -E '_tests|bench_|testsupport|gpib_sim|fake|gtest' "$work/outputs"; then
  fail "make install builds the tests above"
fi
echo "check-install-builds-no-tests: $(wc -l < "$work/outputs") programs and libraries linked or archived, no test among them"

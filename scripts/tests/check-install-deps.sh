#!/usr/bin/env bash
# scripts/install-deps.sh against stand-ins of dpkg-query, apt-get and sudo on the search path: with a package
# missing, apt's progress reaches the terminal (nothing asks apt to be quiet or hides its output) and only the
# missing package is installed; with every package present nothing is run and nothing is said.
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-install-deps: $*" >&2
  echo "--- output" >&2
  cat "$work/out" >&2 || true
  exit 1
}

mkdir "$work/bin"
# dpkg-query: every package installed but those named in $work/missing.
cat > "$work/bin/dpkg-query" <<'STAND_IN'
#!/usr/bin/env bash
package="${*: -1}"
if grep -qx "$package" "$STAND_IN_WORK/missing"; then echo -n "deinstall ok config-files"; else echo -n "install ok installed"; fi
STAND_IN
# apt-get: records its arguments and prints progress as apt does.
cat > "$work/bin/apt-get" <<'STAND_IN'
#!/usr/bin/env bash
echo "$*" >> "$STAND_IN_WORK/apt-calls"
case "$1" in
  update) echo "Hit:1 http://deb.example stable InRelease"; echo "Reading package lists..." ;;
  install) for p in "${@: -1}"; do echo "Unpacking $p (1.0) ..."; echo "Setting up $p (1.0) ..."; done ;;
esac
STAND_IN
printf '#!/usr/bin/env bash\nexec "$@"\n' > "$work/bin/sudo"
chmod +x "$work/bin/"*

run() { STAND_IN_WORK="$work" PATH="$work/bin:$PATH" bash "$top/scripts/install-deps.sh" > "$work/out" 2>&1; }

# One package missing.
echo ninja-build > "$work/missing"
run || fail "install-deps failed"
grep -qx "Reading package lists..." "$work/out" || fail "the package lists' progress is not shown"
grep -qx "Setting up ninja-build (1.0) ..." "$work/out" || fail "the installation's progress is not shown"
grep -q '^install .*ninja-build$' "$work/apt-calls" || fail "ninja-build not installed: $(cat "$work/apt-calls")"
[ "$(grep -c '^install' "$work/apt-calls")" = 1 ] || fail "apt-get install ran more than once"
grep -q -- '-q' "$work/apt-calls" && fail "apt-get is asked to be quiet: $(cat "$work/apt-calls")"
grep -q 'install .*g++' "$work/apt-calls" && fail "a present package was installed again"

# Every package present: nothing runs, nothing is said.
: > "$work/missing"
rm "$work/apt-calls"
run || fail "install-deps failed with every package present"
[ -e "$work/apt-calls" ] && fail "apt-get ran with every package present"
[ -s "$work/out" ] && fail "install-deps said something with every package present"
echo "check-install-deps: apt's progress shown, only the missing package installed, nothing done when all is present"

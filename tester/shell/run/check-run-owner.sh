#!/usr/bin/env bash
# `make run` as root where a plain user's files are: it refuses before it installs, configures, builds or writes
# anything, says why, and leaves no file of root's behind. Each case works on a throwaway copy of the tree (the
# Makefile and the run script) made for it; stand-ins of the package installation and of cmake record every call, so
# a step that ran before the refusal is seen. The last case, a tree of root's own, shows the steps run once the
# check has passed. Runs as root only (status 77, skipped with the reason, otherwise). Usage: check-run-owner.sh
set -euo pipefail

top="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
if [ "$(id -u)" != 0 ]; then
  echo "check-run-owner: skipped: only root can make the files of another user this needs (running as uid $(id -u))"
  exit 77
fi
plain=nobody
if ! id -u "$plain" > /dev/null 2>&1; then
  echo "check-run-owner: skipped: no user $plain to own the copies of the tree"
  exit 77
fi
command -v make > /dev/null || { echo "check-run-owner: skipped: make is not installed"; exit 77; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failed=0
fail() {
  echo "check-run-owner: $case_name: $*" >&2
  failed=1
}

# The stand-ins: cmake makes what the real one would make first (the build folder and its cache), the package
# installation writes nothing; both note their call.
mkdir "$work/bin"
cat > "$work/bin/cmake" << 'EOF'
#!/usr/bin/env bash
echo "cmake $*" >> "$CALLS"
while [ $# -gt 0 ]; do
  case "$1" in
    -B) mkdir -p "$2" && touch "$2/CMakeCache.txt" ;;
    --build) mkdir -p "$2/bin" && touch "$2/build.ninja" ;;
  esac
  shift
done
EOF
chmod 755 "$work/bin/cmake"

# A copy of the tree in the folder, owned by the user.
make_tree() {
  local tree="$1" owner="$2"
  mkdir -p "$tree/tester/shell/run" "$tree/scripts"
  cp "$top/Makefile" "$tree/"
  cp "$top/tester/shell/run/run.sh" "$tree/tester/shell/run/"
  printf '#!/usr/bin/env bash\necho "install-deps $*" >> "$CALLS"\n' > "$tree/scripts/install-deps.sh"
  chown -R "$owner:" "$tree"
}

# Everything under the case's folder: path, owner, size, kind.
snapshot() { find "$1" -printf '%p %u %s %y\n' | sort; }

# Runs `make run` in the tree with the extra environment; its output goes to $out, its status to $status.
make_run() {
  local tree="$1"
  shift
  : > "$work/calls"
  status=0
  env "$@" CALLS="$work/calls" PATH="$work/bin:$PATH" make --no-print-directory -C "$tree" run > "$out" 2>&1 ||
    status=$?
}

# A case that is refused: the reason (expected text) said, no step called, nothing changed under the case's folder
# (so no file of root's was left in a plain user's folders).
expect_refused() {
  local dir="$1" why="$2"
  shift 2
  local before
  before="$(snapshot "$dir")"
  make_run "$@"
  [ "$status" != 0 ] || fail "make run did not refuse"
  grep -qF -- "$why" "$out" || fail "the reason was not given (wanted: $why); make run said: $(cat "$out")"
  grep -qF "nothing was written" "$out" || fail "it did not say that nothing was written: $(cat "$out")"
  [ ! -s "$work/calls" ] || fail "steps ran before the refusal: $(tr '\n' ';' < "$work/calls")"
  local after
  after="$(snapshot "$dir")"
  [ "$after" = "$before" ] || fail "files changed: $(diff <(echo "$before") <(echo "$after") | tr '\n' ';')"
}

out="$work/out"

# A fresh clone of a plain user: no build folder yet.
case_name="a plain user's fresh tree"
dir="$work/fresh"
make_tree "$dir/tree" "$plain"
expect_refused "$dir" "$dir/tree (the tree) belongs to another user (uid $(id -u "$plain"))" "$dir/tree"

# A plain user's tree with its build folder, whose run folder is a link to a folder of root's.
case_name="a plain user's tree and build folder, the run folder a link to root's"
dir="$work/built"
make_tree "$dir/tree" "$plain"
mkdir -p "$dir/tree/build" "$dir/roots"
chown "$plain:" "$dir/tree/build"
ln -s "$dir/roots" "$dir/tree/build/run"
chown -h "$plain:" "$dir/tree/build/run"
expect_refused "$dir" "(the tree) belongs to another user" "$dir/tree"

# Root's tree, a plain user's build folder.
case_name="a plain user's build folder"
dir="$work/build-folder"
make_tree "$dir/tree" root
mkdir -p "$dir/users"
chown "$plain:" "$dir/users"
expect_refused "$dir" "$dir/users (the build folder) belongs to another user" "$dir/tree" "BUILD_DIR=$dir/users/build"

# Root's tree, the run folder in a plain user's folder.
case_name="a run folder in a plain user's folder"
dir="$work/run-folder"
make_tree "$dir/tree" root
mkdir -p "$dir/users"
chown "$plain:" "$dir/users"
expect_refused "$dir" "$dir/users (the run folder) belongs to another user" "$dir/tree" "RZ5K_RUN_DIR=$dir/users/run"

# Root's tree, a plain user's link (to a folder of root's) on the way to the build folder.
case_name="a plain user's link as the build folder"
dir="$work/build-link"
make_tree "$dir/tree" root
mkdir -p "$dir/roots"
ln -s "$dir/roots" "$dir/tree/build"
chown -h "$plain:" "$dir/tree/build"
expect_refused "$dir" "$dir/tree/build (the build folder) belongs to another user" "$dir/tree"

# Root's own tree whose run folder is a link (to another folder of root's).
case_name="a run folder that is a link"
dir="$work/run-link"
make_tree "$dir/tree" root
mkdir -p "$dir/tree/build" "$dir/roots"
ln -s "$dir/roots" "$dir/tree/build/run"
expect_refused "$dir" "the run folder $dir/tree/build/run is a link" "$dir/tree"

# Root's own tree: the check passes and the steps run (the stand-in build makes no programs, so the run script then
# says they are missing).
case_name="root's own tree"
dir="$work/own"
make_tree "$dir/tree" root
make_run "$dir/tree"
[ "$status" != 0 ] || fail "make run passed without programs"
grep -q "is missing (build first: make run)" "$out" || fail "the run script did not look for the programs: $(cat "$out")"
[ "$(cut -d' ' -f1-2 "$work/calls" | tr '\n' ';')" = "install-deps ;cmake -S;cmake --build;" ] ||
  fail "the steps did not run in order: $(tr '\n' ';' < "$work/calls")"

[ "$failed" = 0 ] || exit 1
echo "check-run-owner: root's make run refused a plain user's tree, build folder, run folder and link, and a run" \
  "folder that is a link, before any step and without a file written; on its own tree the steps ran"

#!/usr/bin/env bash
# Reads the run path (RUNPATH or RPATH) of every program and shared library under the folders given: an empty entry
# (or one that is neither absolute nor $ORIGIN-based) is resolved against the current folder, so a program started
# in a folder that holds a library of the same name would load that one. Prints each such file and fails.
# Usage: check-runpaths.sh [--prune NAME]... [--expect FILE]... FOLDER...
#   --prune NAME   a folder name not to enter (the work folders of tests that run meanwhile)
#   --expect FILE  a file that must be among those read (so that a scan that finds nothing fails)
set -euo pipefail

prune=()
expect=()
folders=()
while [ $# -gt 0 ]; do
  case "$1" in
    --prune) prune+=(-name "$2" -prune -o); shift 2 ;;
    --expect) expect+=("$2"); shift 2 ;;
    *) folders+=("$1"); shift ;;
  esac
done
[ ${#folders[@]} -gt 0 ] || { echo "usage: check-runpaths.sh [--prune NAME]... [--expect FILE]... FOLDER..." >&2; exit 2; }

declare -A read_files=()
faults=0
while IFS= read -r -d '' file; do
  [ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" = 7f454c46 ] || continue
  dynamic="$(LC_ALL=C readelf -d "$file")" || { echo "check-runpaths: readelf cannot read $file" >&2; faults=1; continue; }
  read_files["$file"]=1
  while IFS= read -r path; do
    IFS=: read -r -a entries <<< "$path:"
    [[ "$path" == *: || "$path" == :* || "$path" == *::* || -z "$path" ]] && { echo "$file: empty entry in [$path]"; faults=1; continue; }
    for entry in "${entries[@]}"; do
      case "$entry" in
        /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
        *) echo "$file: entry '$entry' in [$path] is taken from the current folder"; faults=1 ;;
      esac
    done
  done < <(sed -n 's/.*(\(RUNPATH\|RPATH\)).*path: \[\(.*\)\]$/\2/p' <<< "$dynamic")
done < <(find "${folders[@]}" "${prune[@]}" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)

for file in "${expect[@]}"; do
  [ -n "${read_files[$file]:-}" ] || { echo "check-runpaths: $file was not read" >&2; faults=1; }
done
echo "check-runpaths: ${#read_files[@]} programs and libraries read"
exit "$faults"

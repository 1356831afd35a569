#!/usr/bin/env bash
# Whether a process holds a file open (one of its descriptors names it): exit status 0 when it does.
# Usage: holds-open.sh <pid> <path>
for fd in /proc/"$1"/fd/*; do
  [ "$(readlink "$fd" 2> /dev/null)" = "$2" ] && exit 0
done
exit 1

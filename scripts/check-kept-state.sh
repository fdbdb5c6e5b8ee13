#!/usr/bin/env bash
# Every `mutable` member of the layers whose objects are read on several
# threads (iray/, mdldatacontrol/, module/, moduledatacontrol/, scene/ and
# platform/) is either a means of synchronisation (a mutex, an atomic) or
# listed in scripts/kept-state.txt with the reason it is safe: a value that
# a const read fills is built once and whole (core/BuiltOnce.h,
# core/BuiltOnceMap.h: their members are no `mutable` of these layers),
# kept under a named lock, or belongs to an object one thread holds. This
# lists every other one and fails (exit 1, naming file, line and member),
# and fails on a listed member that is no longer there, so that the list
# stays what the code holds.
#
#   scripts/check-kept-state.sh [root]     (default: this checkout)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
list="$root/scripts/kept-state.txt"
cd "$root"

# file:line:member for every member declared `mutable` (a lambda's
# `mutable` follows its parameters and is no declaration).
found="$(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*mutable[[:space:]]' \
  iray mdldatacontrol module moduledatacontrol scene platform | perl -ne '
    next unless /^([^:]+):(\d+):\s*mutable\s+(.*)$/;
    my ($file, $line, $rest) = ($1, $2, $3);
    next if $rest =~ /^(std::(recursive_|shared_|timed_)?mutex|std::atomic|std::condition_variable|std::atomic_flag|QMutex|QRecursiveMutex|QReadWriteLock)\b/;
    $rest =~ s/\s*(=[^;]*|\{[^;]*\})?;.*$//;
    $rest =~ s/\[[^\]]*\]\s*$//;
    my ($name) = $rest =~ /([A-Za-z_]\w*)\s*$/;
    print "$file:$line:$name\n";')"

status=0
while IFS=: read -r file line name; do
  [ -n "$file" ] || continue
  if ! grep -qE "^$file $name( |\$)" "$list"; then
    echo "$file:$line: mutable member '$name' is neither a lock, an atomic nor listed in scripts/kept-state.txt"
    status=1
  fi
done <<< "$found"

while read -r file name reason; do
  case "$file" in ''|'#'*) continue ;; esac
  if [ -z "$reason" ]; then
    echo "scripts/kept-state.txt: $file $name gives no reason"
    status=1
  fi
  if ! grep -qE "^$file:[0-9]+:$name\$" <<< "$found"; then
    echo "scripts/kept-state.txt: $file has no mutable member '$name' any more"
    status=1
  fi
done < "$list"
exit $status

#!/usr/bin/env bash
# Every `mutable` member of the product's layers (core/, data/, mvxdata/,
# mvxdatacontrol/, module/, moduledatacontrol/, mdldata/, mdldatacontrol/,
# iray/, scene/, image/, colormanagement/, archive/ and platform/) is either a
# means of synchronisation (a mutex, an atomic) or listed in
# scripts/kept-state.txt with the reason it is safe: a value that a const
# read fills is built once and whole (core/BuiltOnce.h, core/BuiltOnceMap.h:
# their members are listed there), kept under a named lock, or belongs to an
# object one thread holds. This lists every other one and fails (exit 1,
# naming file, line and member), and fails on a listed member that is no
# longer there, so that the list stays what the code holds. A declaration
# that runs over several lines is read whole.
#
# What a const read fills through a pointer (a private record behind `d`,
# an owned cache) needs no `mutable` and is not seen here: the tables of
# first uses (scripts/check-first-use-reads.sh) run every public read of the
# shared classes on several threads instead.
#
#   scripts/check-kept-state.sh [root]     (default: this checkout)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
list="$root/scripts/kept-state.txt"
cd "$root"

# file:line:member for every member declared `mutable` (a lambda's
# `mutable` follows its parameters and is no declaration).
layers="core data mvxdata mvxdatacontrol module moduledatacontrol mdldata mdldatacontrol iray scene image
colormanagement archive platform"
# shellcheck disable=SC2086
found="$(find $layers \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z | xargs -0 perl -ne '
    # A declaration that does not end on its line is read up to its ";".
    if (defined $pending) {
      $rest .= " " . $_;
      if ($rest =~ /;/) { $_ = "$ARGV:$start:$rest"; undef $pending; } else { next; }
    } elsif (/^\s*mutable\s+(.*)$/) {
      ($start, $rest) = ($., $1);
      if ($rest !~ /;/) { $pending = 1; next; }
      $_ = "$ARGV:$start:$rest";
    } else {
      close ARGV if eof;
      next;
    }
    close ARGV if eof;
    s/\n/ /g;
    next unless /^([^:]+):(\d+):\s*(.*)$/;
    my ($file, $line, $decl) = ($1, $2, $3);
    next if $decl =~ /^(std::(recursive_|shared_|timed_)?mutex|std::atomic|std::condition_variable|std::atomic_flag|QMutex|QRecursiveMutex|QReadWriteLock)\b/;
    $decl =~ s/\s*(=[^;]*|\{[^;]*\})?;.*$//;
    $decl =~ s/\[[^\]]*\]\s*$//;
    my ($name) = $decl =~ /([A-Za-z_]\w*)\s*$/;
    print "$file:$line:$name\n";
    BEGIN { our ($pending, $start, $rest); }')"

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

#!/usr/bin/env bash
# Which sanitizer a build has is asked in one place, core/Sanitizers.h:
# gcc names each sanitizer with a macro of its own and clang answers
# __has_feature, and a place that asks one of the two alone takes the other
# compiler's sanitizer build for a plain one. Any other source
# naming __SANITIZE_ADDRESS__, __SANITIZE_THREAD__ or a sanitizer feature
# fails the check (exit 1, naming file and line); it includes
# core/Sanitizers.h and asks its KESTRUNE_ macros instead.
#
#   scripts/check-sanitizer-macros.sh [root]     (default: this checkout)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

# The place that asks the compiler.
asking=(
  "core/Sanitizers.h"
)

status=0
while IFS= read -r hit; do
  file="${hit%%:*}"
  relative="${file#"$root"/}"
  rest="${hit#*:}"
  line="${rest%%:*}"
  ok=0
  for allowed in "${asking[@]}"; do
    [ "$relative" = "$allowed" ] && ok=1
  done
  case "$relative" in
    build*/*) ok=1 ;;
  esac
  if [ "$ok" = 0 ]; then
    echo "$relative:$line: asks the compiler which sanitizer it has; include core/Sanitizers.h and ask KESTRUNE_ADDRESS_SANITIZER, KESTRUNE_THREAD_SANITIZER or KESTRUNE_SANITIZER" >&2
    status=1
  fi
done < <(grep -rnE '__SANITIZE_(ADDRESS|THREAD)__|__has_feature[[:space:]]*\([[:space:]]*(address|thread|memory)_sanitizer' "$root" \
           --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl' \
           --exclude-dir='build*' --exclude-dir='.git' || true)
exit "$status"

#!/usr/bin/env bash
# The lowest layers name no layer above them. Each rule below lists a
# top-level folder and the top-level folders its sources may include from
# (by a name in quotes, "folder/..."); an include of any other folder of the
# checkout fails the check (exit 1, naming file and line).
#
#   scripts/check-layers.sh [root]     (default: this checkout)
#
# The core is the lowest layer of ours: platform/ builds on its plain parts
# (the record of calls under way, and the file door that the renderer SDK
# stand-in compiles into a library linking nothing of ours), so the core
# names nothing of platform/. The core and the image layer name each other
# (the resource format registry reads the image codec registry, which logs
# through the core).
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

rules=(
  "core: core image"
  "platform: platform core"
)

status=0
for rule in "${rules[@]}"; do
  folder="${rule%%:*}"
  read -r -a allowed <<<"${rule#*:}"
  [ -d "$root/$folder" ] || continue
  while IFS= read -r hit; do
    file="${hit%%:*}"
    rest="${hit#*:}"
    line="${rest%%:*}"
    named="$(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^/"]*\)\/.*/\1/p' <<<"${rest#*:}")"
    [ -n "$named" ] && [ -d "$root/$named" ] || continue
    ok=0
    for folder_allowed in "${allowed[@]}"; do
      [ "$named" = "$folder_allowed" ] && ok=1
    done
    if [ "$ok" = 0 ]; then
      echo "${file#"$root"/}:$line: $folder/ includes from $named/, a layer above it" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^/"]+/' "$root/$folder" \
             --include='*.h' --include='*.hpp' --include='*.cpp' --include='*.c' --include='*.inl' || true)
done
exit "$status"

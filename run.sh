#!/usr/bin/env bash
# Installs what is missing, builds, then runs kestrune with the arguments given.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" --target kestrune
exec "${KESTRUNE_BUILD_DIR:-$root/build}/app/kestrune" "$@"

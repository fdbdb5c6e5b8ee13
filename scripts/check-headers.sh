#!/usr/bin/env bash
# Every header of the project compiles on its own: each is compiled alone
# (syntax only), as the one include of a translation unit, with the
# compiler, definitions and include folders the build uses. A header that
# names a type or function of another header without including it compiles
# in the build only after that other header; here it fails, naming itself
# and the compiler's first error.
#
# Every source of the build is compiled after the project's precompiled
# header (cmake/pch.h: a few standard and Qt headers); so is each header
# here, from a precompiled copy made once. --full leaves it out, so that a
# header leaning on what cmake/pch.h includes fails too (the build with
# KESTRUNE_USE_PCH=OFF needs that): it takes several times as long.
#
#   scripts/check-headers.sh [--full] [--part <i>/<n>] <build folder> [header...]
#
# The build folder holds compile_commands.json (any configured build of the
# project; none needs to be built). Without headers named, every .h of the
# project's folders, tests and benchmarks is checked; a header named by a
# relative path is found in this checkout. KESTRUNE_JOBS
# compilations run at a time (default: all processors). --part i/n checks
# the i-th share of the headers only, every n-th of them from the i-th on,
# so that the whole check can run as n shorter ones side by side.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
full=0
if [ "${1:-}" = "--full" ]; then
  full=1
  shift
fi
part=1
parts=1
if [ "${1:-}" = "--part" ]; then
  if ! [[ "${2:-}" =~ ^([0-9]+)/([0-9]+)$ ]] || [ "${BASH_REMATCH[1]}" -lt 1 ] \
    || [ "${BASH_REMATCH[1]}" -gt "${BASH_REMATCH[2]}" ]; then
    echo "check-headers: --part takes <i>/<n> with 1 <= i <= n" >&2
    exit 2
  fi
  part="${BASH_REMATCH[1]}"
  parts="${BASH_REMATCH[2]}"
  shift 2
fi
build="${1:?usage: check-headers.sh [--full] <build folder> [header...]}"
shift
commands="$build/compile_commands.json"
[ -f "$commands" ] || { echo "check-headers: no $commands (configure the build first)" >&2; exit 2; }
jobs="${KESTRUNE_JOBS:-$(nproc)}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The compiler and the union of the definitions, include folders and
# language options of the product's translation units. What belongs to one
# object (output, input, dependency files, the build's own precompiled
# header, optimisation, debug information, sanitizers and instrumentation)
# is left out: they change no name a header sees.
python3 - "$commands" "$root" > "$work/flags" <<'EOF'
import json, shlex, sys
commands, root = sys.argv[1], sys.argv[2]
compiler, flags, seen = None, [], set()
for entry in json.load(open(commands)):
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    if not entry["file"].endswith((".cpp", ".cxx")):
        continue
    if compiler is None:
        compiler = words[0]
    i = 1
    while i < len(words):
        w = words[i]
        if w in ("-o", "-c", "-MF", "-MT", "-MQ", "-include", "-include-pch", "-Xclang"):
            i += 2
            continue
        if w in ("-I", "-isystem", "-D"):
            item = (w, words[i + 1])
            i += 2
        elif w.startswith(("-I", "-D", "-std=", "-W")) and w != "-Winvalid-pch":
            item = (w,)
            i += 1
        else:
            i += 1
            continue
        if item not in seen:
            seen.add(item)
            flags.extend(item)
print(compiler)
print(shlex.join(flags))
EOF
compiler="$(sed -n 1p "$work/flags")"
flags="$(sed -n 2p "$work/flags")"
case "$("$compiler" --version 2>/dev/null | head -1)" in
  *clang*) kind=clang ;;
  *) kind=gcc ;;
esac

prefix=()
if [ "$full" = 0 ]; then
  # (its "#pragma once" would be a warning in a header compiled alone)
  grep -v '^#pragma once' "$root/cmake/pch.h" > "$work/pch.h"
  if [ "$kind" = clang ]; then
    # As the build makes its own: the templates the precompiled headers use
    # are instantiated once, in the precompiled copy, where each header's
    # unit would instantiate them all again (a fifth of a second each).
    eval "\"\$compiler\" $flags -fpch-instantiate-templates -x c++-header \"\$work/pch.h\" -o \"\$work/pch.h.pch\""
    prefix=(-include-pch "$work/pch.h.pch")
  else
    eval "\"\$compiler\" $flags -x c++-header \"\$work/pch.h\" -o \"\$work/pch.h.gch\""
    prefix=(-include "$work/pch.h")
  fi
fi

if [ "$#" -gt 0 ]; then
  printf '%s\n' "$@" > "$work/headers"
else
  (cd "$root" && find . \( -path ./build -o -path './build-*' -o -path ./.git \) -prune -o \
    -name '*.h' -type f -print | sed 's|^\./||' | LC_ALL=C sort) > "$work/headers"
fi
if [ "$parts" -gt 1 ]; then
  awk -v part="$part" -v parts="$parts" '(NR - part) % parts == 0' "$work/headers" > "$work/share"
  mv "$work/share" "$work/headers"
fi

export compiler flags work root
export prefix_text="${prefix[*]:-}"
check_one() {
  local header="$1" out
  out="$work/$(printf '%s' "$header" | tr '/' '_').err"
  local path="$header" unit
  case "$path" in /*) ;; *) path="$root/$path" ;; esac
  # A translation unit that includes the header and nothing else: the
  # header itself given as the source would not be guarded against an
  # include of itself through the headers it includes.
  unit="${out%.err}.cpp"
  printf '#include "%s"\n' "$path" > "$unit"
  if ! eval "\"\$compiler\" $flags $prefix_text -fsyntax-only \"\$unit\"" > "$out" 2>&1; then
    echo "$header: does not compile on its own:"
    grep -m 3 -E 'error' "$out" | sed 's/^/  /'
    return 1
  fi
  rm -f "$out" "$unit"
}
export -f check_one

total="$(wc -l < "$work/headers")"
if tr '\n' '\0' < "$work/headers" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$0"'; then
  echo "check-headers: $total headers compile on their own"
else
  echo "check-headers: some of $total headers do not compile on their own (above)"
  exit 1
fi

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

# The precompiled headers: cmake/pch.h for every header, and besides it,
# for a header that reaches one of the costly outside headers below through
# its own includes (those of the project's headers it includes, outside any
# #if), a copy that also holds that outside header. A header is thereby
# given nothing it does not include itself, only earlier: one that uses a
# signal, a matrix or a test macro without including its header still
# fails.
heavy=(boost/signals2/signal.hpp Eigen/Core gtest/gtest.h)
python3 - "$root" "$work/headers" "$flags" "${heavy[@]}" > "$work/assigned" <<'EOF'
import os, re, shlex, sys
root, headers, flags, heavy = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
words = shlex.split(flags)
folders = [w[2:] for w in words if w.startswith("-I") and len(w) > 2]
folders += [words[i + 1] for i, w in enumerate(words[:-1]) if w == "-I"]
folders = [f for f in folders if os.path.realpath(f).startswith(os.path.realpath(root))]
include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
opens = re.compile(r'^\s*#\s*if')
closes = re.compile(r'^\s*#\s*endif\b')
direct = {}
def includes(path):
    if path not in direct:
        own, outside, depth = [], set(), 0
        with open(path, errors="replace") as text:
            for line in text:
                if opens.match(line):
                    depth += 1
                elif closes.match(line):
                    depth -= 1
                elif depth == 0:
                    m = include.match(line)
                    if not m:
                        continue
                    places = [os.path.dirname(path)] if m.group(1) == '"' else []
                    for place in places + folders:
                        candidate = os.path.join(place, m.group(2))
                        if os.path.isfile(candidate):
                            own.append(os.path.realpath(candidate))
                            break
                    else:
                        outside.add(m.group(2))
        direct[path] = (own, outside)
    return direct[path]
for header in open(headers).read().splitlines():
    path = header if header.startswith("/") else os.path.join(root, header)
    seen, todo, reached = set(), [os.path.realpath(path)], set()
    while todo:
        current = todo.pop()
        if current in seen or not os.path.isfile(current):
            continue
        seen.add(current)
        own, outside = includes(current)
        todo += own
        reached |= outside
    # The first of the costly headers it reaches (0: none).
    chosen = next((i + 1 for i, h in enumerate(heavy) if h in reached), 0)
    print("%d\t%s" % (chosen, header))
EOF

# precompile <index> <extra header>: pch<index>.h, precompiled
precompile() {
  grep -v '^#pragma once' "$root/cmake/pch.h" > "$work/pch$1.h"
  [ -z "$2" ] || printf '#include <%s>\n' "$2" >> "$work/pch$1.h"
  if [ "$kind" = clang ]; then
    # As the build makes its own: the templates the precompiled headers use
    # are instantiated once, in the precompiled copy, where each header's
    # unit would instantiate them all again (a fifth of a second each).
    eval "\"\$compiler\" $flags -fpch-instantiate-templates -x c++-header \"\$work/pch\$1.h\" -o \"\$work/pch\$1.h.pch\""
  else
    eval "\"\$compiler\" $flags -x c++-header \"\$work/pch\$1.h\" -o \"\$work/pch\$1.h.gch\""
  fi
}
if [ "$full" = 0 ]; then
  for index in $(cut -f 1 "$work/assigned" | sort -u); do
    extra=""
    [ "$index" = 0 ] || extra="${heavy[$((index - 1))]}"
    precompile "$index" "$extra"
  done
else
  # --full: no precompiled header at all
  sed -i 's/^[0-9]*\t/-\t/' "$work/assigned"
fi

export compiler flags work root kind
check_one() {
  local index="${1%%$'\t'*}" header="${1#*$'\t'}" out prefix_text=""
  if [ "$index" != - ]; then
    if [ "$kind" = clang ]; then
      prefix_text="-include-pch \"\$work/pch$index.h.pch\""
    else
      prefix_text="-include \"\$work/pch$index.h\""
    fi
  fi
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
if tr '\n' '\0' < "$work/assigned" | xargs -0 -n 1 -P "$jobs" bash -c 'check_one "$0"'; then
  echo "check-headers: $total headers compile on their own"
else
  echo "check-headers: some of $total headers do not compile on their own (above)"
  exit 1
fi

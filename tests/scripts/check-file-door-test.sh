#!/usr/bin/env bash
# The file door's check (scripts/check-file-door.sh): the tree itself
# passes; in a copy of it, a stray use of a file API in a product folder
# (platform/ and a new top-level folder included) fails the check, naming
# file and line, while one in tests/ or in the door itself does not, and a
# listed reason that no longer matches anything fails it too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-file-door.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 1. The tree itself.
if ! "$check" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree has direct uses of a file API outside the file door"
fi

# A copy of the sources without the folders that are not checked.
mkdir "$work/pristine"
(cd "$root" && tar cf - --exclude='./build*' --exclude=./.git --exclude=./tests --exclude=./bench \
  --exclude=./fuzz .) | (cd "$work/pristine" && tar xf -)

# expect <case> <exit code> [text the output must hold]...; runs the check
# on the case's tree.
expect() {
  local name="$1" code="$2"
  shift 2
  local got=0
  "$check" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")"
  done
}
fresh() {
  cp -a "$work/pristine" "$work/$1"
}

fresh copy
expect copy 0

fresh stray
echo '    QFile stray(QStringLiteral("x"));' >> "$work/stray/image/codec/FileTextureLoader.cpp"
line="$(wc -l < "$work/stray/image/codec/FileTextureLoader.cpp")"
expect stray 1 "image/codec/FileTextureLoader.cpp:$line: direct use of a file API (QFile)"

fresh platform
printf 'int strayOpen(const char* p)\n{\n    return ::open(p, 0);\n}\n' > "$work/platform/platform/rsdk/src/Stray.cpp"
expect platform 1 "platform/rsdk/src/Stray.cpp:3: direct use of a file API (open)"

fresh newfolder
mkdir "$work/newfolder/newlayer"
printf '#include <fstream>\nvoid strayStream() { std::ofstream out("x"); }\n' > "$work/newfolder/newlayer/Stray.cpp"
expect newfolder 1 "newlayer/Stray.cpp:2: direct use of a file API (fstream)"

fresh notproduct
mkdir -p "$work/notproduct/tests/core" "$work/notproduct/bench"
echo 'void t() { FILE* f = fopen("x", "r"); }' > "$work/notproduct/tests/core/Stray.cpp"
echo 'void b() { QFile f("x"); }' > "$work/notproduct/bench/Stray.cpp"
echo '// QFile in a comment; QSaveFile too' >> "$work/notproduct/core/Log.cpp"
echo '    QFile door(QStringLiteral("x"));' >> "$work/notproduct/core/FileDoorQt.cpp"
expect notproduct 0

fresh stale
sed -i -e '/::open(/d' -e '/::openat(/d' "$work/stale/core/TempFiles.cpp"
expect stale 1 "core/TempFiles.cpp: the reason listed for open matches nothing"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-file-door: every case passed"

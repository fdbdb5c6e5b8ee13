#!/usr/bin/env bash
# The path-bytes check (scripts/check-path-bytes.sh): the tree itself passes;
# in a tree of one product file, each lossy road it lists (a Qt conversion of
# a path, an existence asked of Qt, an exception's text or a door's reason
# decoded by Qt, a message put into bytes by Qt for a stream, a package
# copied through XML outside DataTools::cloneThroughXml) fails it, naming
# file and line; the same words in a comment or a string, the helpers
# themselves and a test do not.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-path-bytes.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$check" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree holds a lossy road"
fi

# expect <case> <exit code> <file> <text> [output]: runs the check on a tree
# holding the file of two lines, "void f() {" and the text; on a failure the
# output must name the file's second line and hold the given words.
expect() {
  local name="$1" code="$2" file="$3" text="$4" words="${5:-}"
  rm -rf "$work/tree"
  mkdir -p "$work/tree/$(dirname "$file")"
  printf 'void f() {\n%s\n}\n' "$text" > "$work/tree/$file"
  local got=0
  "$check" "$work/tree" > "$work/out" 2>&1 || got=$?
  if [ "$got" != "$code" ]; then
    cat "$work/out"
    fail "$name: exit $got, expected $code"
  elif [ "$code" != 0 ] && ! grep -q -F "$file:2: $words" "$work/out"; then
    cat "$work/out"
    fail "$name: the output does not name $file:2 with \"$words\""
  fi
}

expect "a file URL" 1 app/A.cpp '    const QUrl url = QUrl::fromLocalFile(path);' "a file URL made or read by Qt"
expect "an existence" 1 mvxdatacontrol/B.cpp '    if (QFileInfo::exists(path)) {}' "a path's existence asked of Qt"
expect "an exception's text" 1 app/C.cpp '    log(QString::fromUtf8(error.what()));' "an exception's text decoded by Qt"
expect "a door's reason" 1 core/D.cpp '    *error = QString::fromStdString(reason);' "a reason of the file door"
expect "a door's failure" 1 core/E.cpp '    setErrorString(QString::fromStdString(m_file->failure()));' "a reason of the file door"
expect "a stream" 1 program/F.cpp '    std::cerr << text.toStdString();' "a message put into bytes by Qt for a stream"
expect "qPrintable" 1 platform/G.cpp '    std::printf("%s", qPrintable(text));' "a message put into bytes by Qt for a stream"
expect "a copy through XML" 1 app/H.cpp '    Ptv::Data::XmlDataWriter writer(&text); Ptv::Data::XmlDataReader reader(text);' \
  "a package copied through XML outside DataTools::cloneThroughXml"
expect "in a comment" 0 app/I.cpp '    // QString::fromUtf8(error.what()) and QFileInfo::exists(path)'
expect "in a string" 0 app/J.cpp '    const char* text = "QFileInfo::exists(path)";'
expect "the lossless forms" 0 app/K.cpp '    log(Ptv::Core::PathNames::text(error.what())); Ptv::Core::PathStatus(path).exists();'
expect "a writer alone" 0 mvxdatacontrol/L.cpp '    Ptv::Data::XmlDataWriter writer(&file);'
expect "a helper" 0 core/PathStatus.cpp '    if (QFileInfo::exists(path)) {}'
expect "the copy itself" 0 mvxdatacontrol/data/DataTools.cpp '    XmlDataWriter writer(&text); XmlDataReader reader(text);'
expect "a test" 0 tests/M.cpp '    if (QFileInfo::exists(path)) {}'

if [ "$failures" != 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-path-bytes: every case passed"

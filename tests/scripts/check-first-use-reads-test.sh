#!/usr/bin/env bash
# The check of the tables of first uses (scripts/check-first-use-reads.sh):
# the tree passes; in a copy of it, a new public const member of a shared
# class that no table names fails (naming header, class and member), and so
# do a new shared class (by its name, by its header's words, by a static
# `instance()`), a member kept out that went, an entry without a reason and
# an entry naming no class; so do a read that is not const of a class whose
# header speaks of threads, and the members of a process-wide object reached
# through a static accessor of another name than `instance()` or through a
# free function; a row naming the member, a class kept out with its reason,
# a member of a class kept out and a write kept out pass, and so do members
# that are not const of other classes, the changes named so of a class read
# on several threads, members that are not public and those of a private
# record.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$root/scripts/check-first-use-reads.sh" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "a public read of a shared object is in no table"
fi

mkdir "$work/pristine"
(cd "$root" && tar cf - --exclude='./build*' --exclude=./.git --exclude=./bench --exclude=./fuzz \
  --exclude=./examples --exclude='./tests/corpus' .) | (cd "$work/pristine" && tar xf -)

expect() {
  local name="$1" code="$2"
  shift 2
  local got=0
  "$work/$name/scripts/check-first-use-reads.sh" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
  [ "$got" -eq "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")"
  done
}
fresh() {
  cp -a "$work/pristine" "$work/$1"
}
# Appends a class to a header of the case's tree.
append() {
  printf '%s\n' "$2" >> "$work/$1/$3"
}

fresh copy
expect copy 0

# A new const member of a shared class (a manager by its name).
fresh member
sed -i 's|^\(\s*\)Context\* getContext() const;|&\n\1int countKept() const;|' "$work/member/iray/types/TypeMgr.h"
expect member 1 "iray/types/TypeMgr.h: TypeMgr::countKept is read by no row of tests/iray/"

# New shared classes: by the name, by the header's words, by instance().
fresh classes
append classes 'namespace Ptv::Core { class StrayRegistry { public: int count() const; }; }' core/Logger.h
append classes '// Read on several threads at once.
namespace Ptv::Core { class Spoken { public: bool ready() const { return true; } }; }' core/UdimNumber.h
append classes 'namespace Ptv::Core { class Lonely { public: static Lonely& instance(); int size() const; }; }' core/DataVersion.h
expect classes 1 "core/Logger.h: StrayRegistry::count is read by no row" "core/UdimNumber.h: Spoken::ready is read by no row" \
  "core/DataVersion.h: Lonely::size is read by no row"

# Reads that are not const of a class whose header says it is read on
# several threads; the changes (named so) and a data member's initializer
# are no reads.
fresh nonconst
append nonconst '// Read on several threads at once, from the first use.
namespace Ptv::Core { class Lookup { public: Lookup(); explicit Lookup(int seed); int find(int key); const int& resolve(); void setKey(int key); bool addEntry(int key); int kept = sizeof(int); }; }' core/Lookup.h
expect nonconst 1 "core/Lookup.h: Lookup::find is read by no row" "core/Lookup.h: Lookup::resolve is read by no row"
if grep -qE "Lookup::(setKey|addEntry|Lookup|sizeof)" "$work/nonconst.out"; then fail "nonconst: a change, a constructor or an initializer was taken for a read: $(cat "$work/nonconst.out")"; fi
# A write the rules take for a read is kept out with its reason; an entry
# for a change the rules leave out, or for no such member, fails.
fresh writes
append writes '// Read on several threads at once, from the first use.
namespace Ptv::Core { class Lookup { public: int find(int key); void deliver(int value); void setKey(int key); }; }' core/Lookup.h
printf '%s\n' 'write core:Lookup::deliver hands the value on: it reads nothing' >> "$work/writes/scripts/first-use-reads.txt"
mkdir -p "$work/writes/tests/core/extra"
printf 'void f() { g({"Lookup::find", 0}); }\n' > "$work/writes/tests/core/extra/FirstUseReadsTest.cpp"
expect writes 0
printf '%s\n' 'write core:Lookup::setKey a change' 'write core:Lookup::gone went' 'read core:Lookup::find a read' >> "$work/writes/scripts/first-use-reads.txt"
expect writes 1 "write core:Lookup::setKey is no read by the rules" "write core:Lookup::gone: the class has no public member gone" \
  "read core:Lookup::find is a read by the rules already"

# Process-wide objects answered by a static accessor of another name, or by
# a free function, both by a reference that is not const; a constant
# answered by a const reference is no such object.
fresh accessors
append accessors 'namespace Ptv::Core { class Arrivals { public: static Arrivals& arrivals(); int size() const; };
class Settings { public: int value(int key) const; }; Settings& settings();
class Names { public: static const Names& names(); int size() const; }; }' core/DataVersion.h
expect accessors 1 "core/DataVersion.h: Arrivals::size is read by no row" "core/DataVersion.h: Settings::value is read by no row"
if grep -qF "Names::size" "$work/accessors.out"; then fail "accessors: a constant answered by a const reference was taken for a process-wide object"; fi

# What is no public const read of a shared class passes: a member that is
# not const, a private const one, a private record, a class of one thread.
fresh quiet
append quiet 'namespace Ptv::Core { class QuietRegistry { public: void change(); private: int kept() const; struct Impl { int read() const; }; };
class OtherThing { public: int read() const; }; }' core/Logger.h
expect quiet 0

# A row naming the member makes it pass; so does keeping the class out.
fresh row
append row 'namespace Ptv::Core { class StrayRegistry { public: int count() const; }; class KeptMgr { public: int size() const; }; }' core/Logger.h
mkdir -p "$work/row/tests/core/extra"
printf '// a table of a folder below the layer'"'"'s\nvoid f() { g({"StrayRegistry::count", 0}); }\n' \
  > "$work/row/tests/core/extra/FirstUseReadsTest.cpp"
echo 'alone core:KeptMgr of the thread that owns it' >> "$work/row/scripts/first-use-reads.txt"
expect row 0

# The list must hold what the headers do: a member kept out that went, an
# entry without a reason, an entry naming no class, a class kept out that no
# rule finds.
fresh list
sed -i 's|^\(\s*\)bool isStandardModule() const;||' "$work/list/iray/modules/MDLModule.h"
printf '%s\n' 'alone iray:MDLModule::isStandardModule reads the element' 'alone core:NoSuchMgr' \
  'shared core:NoSuchThing a class' 'alone core:Logger of one thread' >> "$work/list/scripts/first-use-reads.txt"
expect list 1 "alone iray:MDLModule::isStandardModule: the class has no public member isStandardModule" \
  "alone core:NoSuchMgr gives no reason" "shared core:NoSuchThing names no class of the headers" \
  "alone core:Logger is no shared class by the rules"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "check-first-use-reads: all cases hold"

#!/usr/bin/env bash
# The check of the tables of first uses (scripts/check-first-use-reads.sh):
# the tree passes; in a copy of it, a new public const member of a shared
# class that no table names fails (naming header, class and member), and so
# do a new shared class (by its name, by its header's words, by a static
# `instance()`), a member kept out that went, an entry without a reason and
# an entry naming no class; so do a read that is not const of a class whose
# header speaks of threads, and the members of a process-wide object reached
# through a static accessor of another name than `instance()` or through a
# free function; reads inherited from a public base, const operators,
# other words for threads, classes answered by a const reference or a
# pointer, members answering a view of what their class keeps; a row that
# only names a member and does not call it, a table that runs no runner,
# draws no pairs or starts threads of its own, and a check that leaves a
# temporary folder behind; an overload no row calls, though another of its
# name is (told apart by the count and the kinds of the arguments), and a
# call of the member's name on an object of another class; a row naming the member, a class kept out with its reason,
# a member of a class kept out and a write kept out pass, and so do members
# that are not const of other classes, the changes named so of a class read
# on several threads, members that are not public and those of a private
# record.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The runs share what the check read in each header and table, so that a
# case reads again only what it changed.
mkdir "$work/cache"
export KESTRUNE_CHECK_CACHE="$work/cache"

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
printf 'void f() { g({"Lookup::find", [](Lookup& l) { return l.find(0); }}); TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }\n' \
  > "$work/writes/tests/core/extra/FirstUseReadsTest.cpp"
expect writes 0
printf '%s\n' 'write core:Lookup::setKey a change' 'write core:Lookup::gone went' 'read core:Lookup::find a read' >> "$work/writes/scripts/first-use-reads.txt"
expect writes 1 "write core:Lookup::setKey is no read by the rules" "write core:Lookup::gone: the class has no public member gone" \
  "read core:Lookup::find is a read by the rules already"

# Process-wide objects answered by a static accessor of another name, or by
# a free function, by a reference that is not const; a class of ours
# answered by a const reference or a pointer, a member built on demand (by
# a static member or a free function, declared or defined inline), is one
# too; a text constant answered by a const reference, and a maker, are
# none.
fresh accessors
append accessors 'namespace Ptv::Core { class Arrivals { public: static Arrivals& arrivals(); int size() const; };
class Settings { public: int value(int key) const; }; Settings& settings();
class Names { public: static const Names& names(); int size() const; };
class Kept { public: int count() const; }; class Holder { public: static const Kept& kept(); static const std::string& label(); };
class Pointed { public: int first() const; }; class Pointing { public: static Pointed* shared(); };
class Lazy { public: int built() const; }; inline const Lazy& lazy() { static Lazy made; return made; }
class Made { public: int fresh() const; }; class Maker { public: static Made* create(); }; }' core/DataVersion.h
expect accessors 1 "core/DataVersion.h: Arrivals::size is read by no row" "core/DataVersion.h: Settings::value is read by no row" \
  "core/DataVersion.h: Names::size is read by no row" "core/DataVersion.h: Kept::count is read by no row" \
  "core/DataVersion.h: Pointed::first is read by no row" "core/DataVersion.h: Lazy::built is read by no row"
if grep -qE "Made::fresh|Holder::" "$work/accessors.out"; then fail "accessors: a maker or a text constant was taken for a process-wide object: $(cat "$work/accessors.out")"; fi

# The wider rules, in one copy (each shape in a header or a table of its
# own):
# - a member that is not const answering a const reference or pointer hands
#   out a view of what it keeps, often built on demand: a read of any
#   shared class, unless its name says a change (of either case, as USD
#   names them);
# - reads inherited from a public base are the class's own reads; a private
#   base hands none on;
# - other words for reads on several threads;
# - a row meets a member only by calling it (in its body or in a function of
#   the file that its body calls): a row whose text merely names the member,
#   in a comment, a string or a longer name, meets nothing;
# - every table runs its rows on the one runner, draws pairs of reads on one
#   fresh object, and starts no threads of its own.
fresh wider
append wider 'namespace Ptv::Core { class ViewRegistry { public: const std::vector<int>& table(); const int* first(int at);
const int& addEntry(int key); int count(); }; }' core/Logger.h
append wider '// Read on several threads at once.
namespace Ptv::Core { class UsdLike { public: int GetCount(); const int* AddNode(int node); }; }' core/UsdLike.h
append wider 'namespace Ptv::Core { class Element { public: int kind() const; virtual int own() const = 0; };
class HeldBase { public: int hidden() const; };
class ElementRegistry : public Element, private HeldBase { public: int own() const override; }; }' core/Logger.h
append wider '// Safe to call concurrently.
namespace Ptv::Core { class Worded1 { public: int one() const; }; }' core/Worded1.h
append wider '// Thread safe once built.
namespace Ptv::Core { class Worded2 { public: int two() const; }; }' core/Worded2.h
append wider '// Read from multiple threads.
namespace Ptv::Core { class Worded3 { public: int three() const; }; }' core/Worded3.h
append wider 'namespace Ptv::Core { class StrayRegistry { public: int count() const; int size() const; int depth() const; }; }' core/Logger.h
mkdir -p "$work/wider/tests/core/extra" "$work/wider/tests/core/other"
printf '%s\n' 'int measured(const StrayRegistry& r) { return r.depth(); }' \
  'void f() { g({"StrayRegistry::count", [](const StrayRegistry& r) { return r.countAll(); /* r.count() */ }}),' \
  '  g({"StrayRegistry::size", [](const StrayRegistry& r) { return text("r.size()"); }}),' \
  '  g({"StrayRegistry::depth", [](const StrayRegistry& r) { return measured(r); }}); }' \
  'void run() { TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }' \
  > "$work/wider/tests/core/extra/FirstUseReadsTest.cpp"
printf '%s\n' 'void f() { std::thread t([] { read(); }); t.join(); }' > "$work/wider/tests/core/other/FirstUseReadsTest.cpp"
expect wider 1 "core/Logger.h: ViewRegistry::table is read by no row" "core/Logger.h: ViewRegistry::first is read by no row" \
  "core/UsdLike.h: UsdLike::GetCount is read by no row" \
  "core/Logger.h: ElementRegistry::kind is read by no row" "core/Logger.h: ElementRegistry::own is read by no row" \
  "core/Worded1.h: Worded1::one is read by no row" "core/Worded2.h: Worded2::two is read by no row" \
  "core/Worded3.h: Worded3::three is read by no row" \
  "core/Logger.h: StrayRegistry::count is read by no row" "core/Logger.h: StrayRegistry::size is read by no row" \
  "tests/core/other/FirstUseReadsTest.cpp: its rows run through no expectFirstReadsAgree" \
  "tests/core/other/FirstUseReadsTest.cpp: draws no pairs of reads" "tests/core/other/FirstUseReadsTest.cpp: starts threads of its own"
if grep -qE "ViewRegistry::(addEntry|count)|UsdLike::AddNode" "$work/wider.out"; then fail "wider: a change or a plain member was taken for a read: $(cat "$work/wider.out")"; fi
if grep -qF "ElementRegistry::hidden" "$work/wider.out"; then fail "wider: a private base's read was taken: $(cat "$work/wider.out")"; fi
if grep -qF "StrayRegistry::depth" "$work/wider.out"; then fail "wider: a read called through a function of the file was missed: $(cat "$work/wider.out")"; fi
if grep -qF "tests/core/extra/FirstUseReadsTest.cpp:" "$work/wider.out"; then fail "wider: a table on the runner was refused: $(cat "$work/wider.out")"; fi

# Const operators are reads: comparisons, indexing and conversions; a row
# meets one by its sign, a conversion by a cast.
fresh operators
append operators 'namespace Ptv::Core { class KeyTable { public: bool operator==(const KeyTable& other) const; int operator[](int at) const;
explicit operator bool() const; KeyTable& operator=(const KeyTable& other); }; }' core/Logger.h
expect operators 1 "core/Logger.h: KeyTable::operator== is read by no row" "core/Logger.h: KeyTable::operator[] is read by no row" \
  "core/Logger.h: KeyTable::operator bool is read by no row"
if grep -qF "KeyTable::operator= is" "$work/operators.out"; then fail "operators: an assignment was taken for a read"; fi
mkdir -p "$work/operators/tests/core/extra"
printf '%s\n' 'void f() { g({"KeyTable::operator==", [](const KeyTable& t) { return t == t; }}),' \
  '  g({"KeyTable::operator[]", [](const KeyTable& t) { return t[0]; }}),' \
  '  g({"KeyTable::operator bool", [](const KeyTable& t) { return static_cast<bool>(t); }}); }' \
  'void run() { TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }' \
  > "$work/operators/tests/core/extra/FirstUseReadsTest.cpp"
expect operators 0

# A reader that stops early (here before the first line) leaves no
# temporary folder behind.
mkdir "$work/tmp"
(TMPDIR="$work/tmp" "$work/member/scripts/check-first-use-reads.sh" "$work/member" 2>/dev/null | true) || true
# Nor one that is killed while it reads the headers.
(TMPDIR="$work/tmp" timeout -s KILL 1 "$work/member/scripts/check-first-use-reads.sh" "$work/member" > /dev/null 2>&1 || true) 2>/dev/null
[ -z "$(ls -A "$work/tmp")" ] || fail "pipe: the check left $(ls -A "$work/tmp") behind when its reader stopped early"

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
printf '// a table of a folder below the layer'"'"'s\nvoid f() { g({"StrayRegistry::count", [](auto& r) { return r.count(); }}); }\n%s\n' \
  'void run() { TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }' > "$work/row/tests/core/extra/FirstUseReadsTest.cpp"
echo 'alone core:KeptMgr of the thread that owns it' >> "$work/row/scripts/first-use-reads.txt"
expect row 0

# Overloads are reads of their own, told apart by their parameters as the
# header writes them: a row meets the one its call picks by the count of
# its arguments and what they are (a number, a string literal, a declared
# variable); one overload called does not stand for the others.
fresh overloads
append overloads 'namespace Ptv::Core { class PickRegistry { public: int get(std::size_t index, int& value) const;
int get(const std::string& name, int& value) const; int count(const char* signature) const;
int count(const std::string& signature) const; int all() const; int all(int kind, bool deep = false) const; }; }' core/Logger.h
mkdir -p "$work/overloads/tests/core/extra"
printf '%s\n' 'void f() { g({"PickRegistry::get", [](const PickRegistry& r) { int v = 0; return r.get("x", v); }}),' \
  '  g({"PickRegistry::count", [](const PickRegistry& r) { const std::string name = "x"; return r.count(name); }}),' \
  '  g({"PickRegistry::all", [](const PickRegistry& r) { return r.all(1, true); }}); }' \
  'void run() { TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }' \
  > "$work/overloads/tests/core/extra/FirstUseReadsTest.cpp"
expect overloads 1 "core/Logger.h: PickRegistry::get(std::size_t, int&) is read by no row" \
  "core/Logger.h: PickRegistry::count(const char*) is read by no row" "core/Logger.h: PickRegistry::all() is read by no row"
if grep -qE "PickRegistry::get\(const std::string&|PickRegistry::count\(const std::string&|PickRegistry::all\(int, bool=\)" "$work/overloads.out"; then
  fail "overloads: an overload a row calls was taken for missed: $(cat "$work/overloads.out")"
fi
printf '%s\n' 'void h() { g({"PickRegistry::get (by index)", [](const PickRegistry& r) { int v = 0; return r.get(std::size_t(1), v); }}),' \
  '  g({"PickRegistry::count (of a C string)", [](const PickRegistry& r) { const char* const name = "x"; return r.count(name); }}),' \
  '  g({"PickRegistry::all (of every kind)", [](const PickRegistry& r) { return r.all(); }}); }' \
  >> "$work/overloads/tests/core/extra/FirstUseReadsTest.cpp"
expect overloads 0

# A call meets the member of the class its object is declared as: a call of
# the same name on an object of another class of the headers (or through
# that class's name) meets nothing; one on an alias of the class does.
fresh receiver
append receiver 'namespace Ptv::Core { class NamedRegistry { public: int size() const; int depth() const; int kind() const; };
class OtherRegistry { public: int size() const; int depth() const; int kind() const; }; }' core/Logger.h
mkdir -p "$work/receiver/tests/core/extra"
printf '%s\n' 'void f() { g({"NamedRegistry::size", [](const NamedRegistry&) { const OtherRegistry other; return other.size(); }}),' \
  '  g({"NamedRegistry::depth", [](const NamedRegistry&) { return OtherRegistry::depth(); }}),' \
  '  g({"NamedRegistry::kind", [](const N& n) { return n.kind(); }}),' \
  '  g({"OtherRegistry::size", [](const OtherRegistry& o) { return o.size() + OtherRegistry::depth(); }}),' \
  '  g({"OtherRegistry::depth", [](const N& n) { return n.depth(); }}),' \
  '  g({"OtherRegistry::kind", [](const OtherRegistry& o) { return o.kind(); }}); }' \
  'using N = NamedRegistry;' \
  'void run() { TestSupport::expectFirstReadsAgree(row); TestSupport::firstUseTable(rows()); }' \
  > "$work/receiver/tests/core/extra/FirstUseReadsTest.cpp"
expect receiver 1 "core/Logger.h: NamedRegistry::size is read by no row" "core/Logger.h: NamedRegistry::depth is read by no row" \
  "core/Logger.h: OtherRegistry::depth is read by no row"
if grep -qE "NamedRegistry::kind|OtherRegistry::(size|kind)" "$work/receiver.out"; then
  fail "receiver: a call on the row's class was taken for another's: $(cat "$work/receiver.out")"
fi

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

#!/usr/bin/env bash
# The check of emitters (scripts/check-emitters.sh): the tree passes; in a
# small copy of its headers and tests (which finds the tree's emitters and
# delivery points, and no other), a new class with Qt signals (also in the
# data layer, after an export macro, or by a one-line Q_SIGNAL), a new
# signal member (also a plain boost signal, one whose name is on the next
# line, a mutable one, one whose template arguments span two lines, or one
# held by a pointer or reached by an accessor), a list filled by subscribe,
# addWatcher, an on... call or a setOn setter, a setter of a callback (also
# one whose type is an alias of std::function, or a function pointer), and
# a new free setter of a listener fail, naming file, line and emitter, as
# do an emitter a source file defines, a callback kept from a constructor
# and a list filled by connect(...), a listed emitter that went, and a class marked as keeping no listener
# that has signals or says no why; a listed test that names the class only
# in a comment, or runs no table against every listener action, fails, and
# so does a shared table of listener actions that lacks throwing,
# announcing again or waiting for another thread; a listener's own
# declarations outside a class body, a forward declaration, a class keeping
# none with its why and a test running the full table pass. A signal type
# held by a pointer to an alias of a library signal is an emitter; each
# delivery point of a met emitter (a new function reaching the listeners,
# which the check of classes let pass) must be named by a row or listed
# unmet with why, and a listed point that went fails.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The runs share what the check found in the sources, so that a case that
# changes no source does not read them again.
mkdir "$work/cache"
export KESTRUNE_CHECK_CACHE="$work/cache"

failures=0
n=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

if ! "$root/scripts/check-emitters.sh" "$root" > "$work/out" 2>&1; then
  cat "$work/out"
  fail "the tree has an emitter in no line of scripts/emitters.txt"
fi

# The cases run on a small tree rather than a copy of the whole: the files
# of the layers in which the check finds an emitter or a delivery point, or
# that declare an alias of std::function or of a signal type, each with the
# header or source beside it; the scripts; the shared slot-edit tables and
# the tests the lists name. It must find what the whole tree holds: the
# same emitters and the same delivery points.
mkdir "$work/pristine"
copyFiles() {
  (cd "$root" && tar -cf - -T -) | tar -xf - -C "$work/pristine"
}
layers="app archive colormanagement core data image iray mdldata mdldatacontrol module moduledatacontrol mvxdata mvxdatacontrol
  platform program scene"
"$root/scripts/check-emitters.sh" --list "$root" > "$work/emitters.tree"
"$root/scripts/check-emitters.sh" --points "$root" > "$work/points.tree"
(
  cd "$root"
  {
    awk '{print $1}' "$work/emitters.tree"
    cut -f1 "$work/points.tree"
    find $layers \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | LC_ALL=C sort |
      xargs grep -lE '(using|typedef)[^;]*(std::function|signals2::signal|Signal)' || true
  } | sort -u | while read -r file; do
    echo "$file"
    for beside in "${file%.*}.h" "${file%.*}.cpp"; do
      [ -f "$beside" ] && echo "$beside"
    done
  done | sort -u
) | copyFiles
cp -a "$root/scripts" "$work/pristine/"
(cd "$root" && find tests -name '*SlotEdits.h') | copyFiles
{
  awk '!/^#/ && NF > 2 && $3 !~ /^unmet:?$/ && $3 !~ /^(keeps-none|owner-only):/  { for (i = 3; i <= NF; ++i) print $i }' \
    "$root/scripts/emitters.txt"
  awk '!/^#/ && NF > 2 && $2 !~ /^unmet:/ { print $2 }' "$root/scripts/delivery-points.txt"
} | sort -u | copyFiles
(cd "$work/pristine" && find . -type f | LC_ALL=C sort | xargs md5sum) > "$work/pristine.sums"
"$work/pristine/scripts/check-emitters.sh" --list "$work/pristine" > "$work/emitters.small"
"$work/pristine/scripts/check-emitters.sh" --points "$work/pristine" > "$work/points.small"
cmp -s "$work/emitters.tree" "$work/emitters.small" ||
  fail "the small tree's emitters differ from the tree's: $(diff "$work/emitters.tree" "$work/emitters.small")"
cmp -s "$work/points.tree" "$work/points.small" ||
  fail "the small tree's delivery points differ from the tree's: $(diff "$work/points.tree" "$work/points.small")"

# Each case's check runs in the background, a few side by side (each case
# has a tree of its own, kept until the end); its exit code and output are
# judged once all have run. A text starting with "!" must not be in the
# output.
running=0
maxRunning="${CHECK_EMITTERS_JOBS:-4}"
cases=()
expect() {
  local name="$1"
  [ ! -e "$work/$name.expect" ] || { fail "$name: two cases of one name"; return; }
  printf '%s\n' "${@:2}" > "$work/$name.expect"
  cases+=("$name")
  if [ "$running" -ge "$maxRunning" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  (
    got=0
    "$work/$name/scripts/check-emitters.sh" "$work/$name" > "$work/$name.out" 2>&1 || got=$?
    echo "$got" > "$work/$name.got"
  ) &
  running=$((running + 1))
}
judge() {
  local name="$1" code text got
  {
    read -r code
    got="$(cat "$work/$name.got" 2>/dev/null || echo none)"
    [ "$got" = "$code" ] || fail "$name: exit $got, expected $code; output: $(cat "$work/$name.out")"
    while IFS= read -r text; do
      case "$text" in
        '!'*)
          if grep -qF -- "${text#!}" "$work/$name.out"; then
            fail "$name: the output holds '${text#!}': $(cat "$work/$name.out")"
          fi ;;
        *)
          grep -qF -- "$text" "$work/$name.out" || fail "$name: the output lacks '$text': $(cat "$work/$name.out")" ;;
      esac
    done
  } < "$work/$name.expect"
}
# A case's tree links the small tree's files (cheap to make and remove):
# a case writes new files or replaces one (sed -i, perl -pi), and the files
# cases append to are copies of their own. `fresh NAME [FROM]` makes it
# from the small tree, or from another case's. That the small tree is left
# as it was is checked at the end.
appended="scripts/emitters.txt scripts/delivery-points.txt iray/runtime/LogMgr.cpp core/ProgressTask.cpp
  scene/SceneLoad/SceneHandlerProviderMgr.cpp"
fresh() {
  local from="$work/${2:-pristine}" file
  cp -al "$from" "$work/$1"
  for file in $appended; do
    cp --remove-destination "$from/$file" "$work/$1/$file"
  done
}

fresh copy
expect copy 0

fresh qt
printf 'class Announcer : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n};\n' \
  > "$work/qt/core/Announcer.h"
expect qt 1 "core/Announcer.h:4: emitter 'Announcer' (qt-signals)"

fresh member
printf 'namespace Ptv {\nstruct Holder\n{\n    Signal<int> valueChanged;\n};\n}\n' > "$work/member/module/Holder.h"
expect member 1 "module/Holder.h:4: emitter 'Holder' (signal)"

fresh free
printf '#pragma once\nclass Watcher;\nbool setFileWatcherObserver(Watcher* observer);\n' > "$work/free/iray/scene/Watcher.h"
expect free 1 "iray/scene/Watcher.h:3: emitter 'setFileWatcherObserver' (listeners)"

# An emitter a source file defines (a record with Qt signals, nested in the
# class it serves), a callback kept from a constructor, and a list filled by
# connect(...) are emitters too; a source file's calls of the setters of
# others (`source->addListener(this)`) are none.
fresh sources
printf 'class Relay::Impl : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n};\n' \
  > "$work/sources/core/Relay.cpp"
printf 'void Client::start()\n{\n    source->addListener(this);\n    table.setObserver(*this);\n}\n' > "$work/sources/core/Client.cpp"
printf '#include <functional>\nclass Watch\n{\npublic:\n    explicit Watch(std::function<void()> changed, int priority = 1);\n};\n' \
  > "$work/sources/core/Watch.h"
printf '#include <functional>\nclass Strategy\n{\npublic:\n    explicit Strategy(std::function<int()> factory);\n};\n' \
  > "$work/sources/core/Strategy.h"
printf '#include <functional>\nclass Bridge\n{\npublic:\n    using Function = std::function<void(int)>;\n    void connect(Function function);\n};\n' \
  > "$work/sources/data/Bridge.h"
# (Neither Client's calls nor Strategy's constructor is taken for an emitter.)
expect sources 1 "core/Relay.cpp:4: emitter 'Relay::Impl' (qt-signals)" "core/Watch.h:5: emitter 'Watch' (listeners)" \
  "data/Bridge.h:6: emitter 'Bridge' (listeners)" '!Client' '!Strategy'

fresh data
printf 'class Announcer : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n};\n' \
  > "$work/data/data/Announcer.h"
expect data 1 "data/Announcer.h:4: emitter 'Announcer' (qt-signals)"

fresh macro
printf 'class KESTRUNE_EXPORT Announcer : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n};\n' \
  > "$work/macro/core/Announcer.h"
expect macro 1 "core/Announcer.h:4: emitter 'Announcer' (qt-signals)"

fresh qsignal
printf 'class Announcer : public QObject\n{\n    Q_OBJECT\npublic:\n    Q_SIGNAL void changed();\n};\n' \
  > "$work/qsignal/core/Announcer.h"
expect qsignal 1 "core/Announcer.h:5: emitter 'Announcer' (qt-signals)"

fresh boost
printf 'namespace Ptv {\nclass Holder\n{\npublic:\n    boost::signals2::signal<void()> changed;\n};\n}\n' \
  > "$work/boost/core/Holder.h"
expect boost 1 "core/Holder.h:5: emitter 'Holder' (signal)"

fresh split
printf 'namespace Ptv {\nstruct Holder\n{\n    Ptv::Module::Signal<int>\n        changed;\n};\n}\n' > "$work/split/module/Holder.h"
expect split 1 "module/Holder.h:4: emitter 'Holder' (signal)"

for shape in 'mutable Signal<int> changed' 'Signal<void()>& changed()' 'const Ptv::Module::Signal<int>* changed() const' \
    'std::unique_ptr<Signal<void()>> m_changed'; do
  n=$((n + 1))
  fresh held$n
  printf 'namespace Ptv {\nclass Holder\n{\npublic:\n    %s;\n};\n}\n' "$shape" > "$work/held$n/module/Holder.h"
  expect held$n 1 "module/Holder.h:5: emitter 'Holder' (signal)"
done

fresh twolines
printf 'namespace Ptv {\nstruct Holder\n{\n    Ptv::Module::Signal<void(int,\n                             double)> changed;\n};\n}\n' \
  > "$work/twolines/module/Holder.h"
expect twolines 1 "module/Holder.h:4: emitter 'Holder' (signal)"

for shape in 'subscribe(std::function<void()> callback)' 'setOnFinished(std::function<void()> done)' \
    'addWatcher(Watcher* watcher)' 'onChange(std::function<void()> callback)' \
    'setReadReported(std::function<void(std::uint64_t)> reported)'; do
  n=$((n + 1))
  fresh kept$n
  printf 'namespace Ptv {\nclass Keeper\n{\npublic:\n    void %s;\n};\n}\n' "$shape" > "$work/kept$n/core/Keeper.h"
  expect kept$n 1 "core/Keeper.h:5: emitter 'Keeper' (listeners)"
done

# A setter of a callback whose type is an alias of std::function (declared
# in another header, named plainly or through its class), or a function
# pointer, keeps a callback too; an alias's name as a template argument, or
# a callback handed to a call that is no setter, does not.
for shape in 'setReported(Reported reported)' 'setReported(const Ptv::Door::Reported& reported)' \
    'addConverter(int mask, Reported converter)' 'setHook(void (*hook)(const std::string& name))'; do
  n=$((n + 1))
  fresh aliased$n
  printf 'namespace Ptv {
class Door
{
public:
    using Reported = std::function<void(int)>;
};
}
' \
    > "$work/aliased$n/core/Door.h"
  printf 'namespace Ptv {
class Keeper
{
public:
    void %s;
};
}
' "$shape" > "$work/aliased$n/core/Keeper.h"
  expect aliased$n 1 "core/Keeper.h:5: emitter 'Keeper' (listeners)"
done
fresh notKept
printf 'namespace Ptv {
using Reported = std::function<void(int)>;
class Keeper
{
public:
    static void addCommon(const std::shared_ptr<Reported>& all);
    void forEach(const Reported& visit);
};
}
' \
  > "$work/notKept/core/Keeper.h"
expect notKept 0

fresh quiet
printf '#pragma once\nclass Announcer;\nstruct Plain\n{\n    int value = 0;\n    void setValue(int v);\n};\n' \
  > "$work/quiet/core/Plain.h"
expect quiet 0

fresh gone
sed -i '/^Q_SIGNALS:/d; /^signals:/d; s/^\(\s*\)Q_SIGNALS:/\1public:/' "$work/gone/scene/entities/CameraComponent.h"
expect gone 1 "scripts/emitters.txt: scene/entities/CameraComponent.h has no emitter 'CameraComponent' any more"

fresh untabled
sed -i '/SlotEdits\.h"/d; s/listenerActions/announcementSlotEdits/g' "$work/untabled/tests/iray/runtime/LogMgrTest.cpp"
expect untabled 1 "iray/runtime/LogMgr.h LogMgr: tests/iray/runtime/LogMgrTest.cpp does not run it against every listener action"

# A new emitter with a line naming a test of its own: the test must name the
# class in its code (a comment is not enough) and run the full table of
# listener actions (a table of slot edits without throwing, announcing again
# and waiting is not enough); the shared table must hold those actions.
announcer() {
  fresh "$1"
  printf 'class Announcer : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n};\n' \
    > "$work/$1/core/Announcer.h"
  printf 'core/Announcer.h Announcer tests/core/AnnouncerTest.cpp\n' >> "$work/$1/scripts/emitters.txt"
  mkdir -p "$work/$1/tests/core"
  printf '%b' "$2" > "$work/$1/tests/core/AnnouncerTest.cpp"
}
rows='#include "support/EmitterRowSlotEdits.h"\nconst std::vector<TestSupport::EmitterRow>& rows()\n{\n'
announcer metTable "$rows"'    static const std::vector<TestSupport::EmitterRow> all = {{"Announcer changed", makeAnnouncer}};\n    return all;\n}\nKESTRUNE_LISTENER_ACTION_TABLE(AnnouncerTest, rows);\n'
expect metTable 0
announcer commented '// Announcer against every listener action.\n'"$rows"'    return otherRows();\n}\nKESTRUNE_LISTENER_ACTION_TABLE(AnnouncerTest, rows);\n'
expect commented 1 "core/Announcer.h Announcer: tests/core/AnnouncerTest.cpp does not run it against every listener action"
announcer editsOnly '#include "support/AnnouncementSlotEdits.h"\nTEST(AnnouncerTest, Edits)\n{\n    Announcer announcer;\n    for (const auto& edit : TestSupport::announcementSlotEdits())\n        run(announcer, edit);\n}\n// Not run against listenerActions() yet.\n'
expect editsOnly 1 "core/Announcer.h Announcer: tests/core/AnnouncerTest.cpp does not run it against every listener action"
for action in 'throws' 'emits again' 'waits for another thread'; do
  n=$((n + 1))
  fresh lacking$n
  sed -i "s/\"$action\"/\"does nothing\"/" "$work/lacking$n/tests/support/AnnouncementSlotEdits.h"
  expect lacking$n 1 "tests/support/AnnouncementSlotEdits.h: the shared listener actions lack \"$action\""
done
# A shared table of slot edits named as a full one that does not add the
# actions every table shares fails, and so do the tests that run it; a test
# running a table of edits alone (the scene's before its shared actions)
# does not meet its emitters.
fresh bare
perl -0777 -pi -e 's/TestSupport::withListenerActions\(std::vector<SceneSlotEdit>\{/std::vector<SceneSlotEdit>{/; s/\}, \[\]\(const TestSupport::SharedListenerAction& shared\) \{.*?\n    \}\);\n    return edits;/};\n    return edits;/s' \
  "$work/bare/tests/scene/SceneSlotEdits.h"
expect bare 1 "tests/scene/SceneSlotEdits.h: sceneListenerActions lacks the actions every table shares (withListenerActions)" \
  "scene/SceneGraph/Entity.h Entity: tests/scene/SceneSlotEditsTest.cpp does not run it against every listener action"
fresh sceneEditsOnly
sed -i 's/sceneListenerActions/sceneSlotEdits/g' "$work/sceneEditsOnly/tests/scene/SceneSlotEditsTest.cpp"
expect sceneEditsOnly 1 "scene/SceneLoad/SceneMgr.h SceneMgr: tests/scene/SceneSlotEditsTest.cpp does not run it against every listener action"

fresh keeps
printf 'class Announcer : public QObject\n{\n    Q_OBJECT\nQ_SIGNALS:\n    void changed();\n    void setResource(Listener* resource);\n};\n' \
  > "$work/keeps/core/Announcer.h"
printf 'core/Announcer.h Announcer keeps-none: its setter takes a resource\n' >> "$work/keeps/scripts/emitters.txt"
expect keeps 1 "scripts/emitters.txt: core/Announcer.h Announcer has signals, so it is no keeps-none"

fresh nowhy
printf 'struct Cooker\n{\n    void setCooking(Listener* resource);\n};\n' > "$work/nowhy/core/Cooker.h"
printf 'core/Cooker.h Cooker keeps-none:\n' >> "$work/nowhy/scripts/emitters.txt"
expect nowhy 1 "scripts/emitters.txt: core/Cooker.h Cooker: keeps-none says no why"

fresh why
printf 'struct Cooker\n{\n    void setCooking(Listener* resource);\n};\n' > "$work/why/core/Cooker.h"
printf 'core/Cooker.h Cooker keeps-none: it sets the cooking of the resource it is given\n' >> "$work/why/scripts/emitters.txt"
expect why 0

fresh ownerwhy
printf 'struct Job\n{\n    void setAsked(std::function<bool()> asked);\n};\n' > "$work/ownerwhy/core/Job.h"
printf 'core/Job.h Job owner-only:\n' >> "$work/ownerwhy/scripts/emitters.txt"
expect ownerwhy 1 "scripts/emitters.txt: core/Job.h Job: owner-only says no why"

# A signal type built on a library signal, held by a pointer to an alias
# of it (as LazySignal holds its boost signal), is an emitter.
fresh libraryAlias
printf 'template <typename Signature>\nclass Lazy;\ntemplate <typename R>\nclass Lazy<R()>\n{\n    using signal_type = boost::signals2::signal<R()>;\n    std::shared_ptr<signal_type> m_signal;\n};\n' \
  > "$work/libraryAlias/core/Lazy.h"
expect libraryAlias 1 "core/Lazy.h:7: emitter 'Lazy' (signal)"

# Each delivery point of a met emitter is met, not only the class: a new
# function of the log manager that reaches its sinks (which the check of
# classes alone let pass, the class being met) fails until a row names it.
fresh newPoint
printf '\nnamespace Ptv::IRay {\nvoid LogMgr::logTwice(const char* text)\n{\n    log(text, nullptr, 0);\n    log(text, nullptr, 0);\n}\n}\n' \
  >> "$work/newPoint/iray/runtime/LogMgr.cpp"
expect newPoint 1 "delivery point 'LogMgr::logTwice' (through log) of the met emitter 'LogMgr' is in no line of scripts/delivery-points.txt"
fresh newPointMet newPoint
printf 'LogMgr::logTwice tests/iray/runtime/LogMgrTest.cpp program log\n' >> "$work/newPointMet/scripts/delivery-points.txt"
expect newPointMet 0
fresh newPointNoRow newPoint
printf 'LogMgr::logTwice tests/iray/runtime/LogMgrTest.cpp logs twice\n' >> "$work/newPointNoRow/scripts/delivery-points.txt"
expect newPointNoRow 1 'scripts/delivery-points.txt: LogMgr::logTwice: tests/iray/runtime/LogMgrTest.cpp has no row "logs twice"'
fresh newPointNoWhy newPoint
printf 'LogMgr::logTwice unmet:\n' >> "$work/newPointNoWhy/scripts/delivery-points.txt"
expect newPointNoWhy 1 "scripts/delivery-points.txt: LogMgr::logTwice: unmet says no why"
fresh newPointUnmet newPoint
printf 'LogMgr::logTwice unmet: no row logs twice yet\n' >> "$work/newPointUnmet/scripts/delivery-points.txt"
expect newPointUnmet 0

# A point of a Qt emitter (a function emitting its signal), and a walk of a
# list of listeners in a record of a met class, are points too; a listed
# point that went fails.
fresh qtPoint
printf '\nvoid ProgressTask::announceTwice()\n{\n    Q_EMIT messageChanged(QString());\n}\n' >> "$work/qtPoint/core/ProgressTask.cpp"
expect qtPoint 1 "delivery point 'ProgressTask::announceTwice' (emits messageChanged) of the met emitter 'ProgressTask'"
fresh walkPoint
printf '\nvoid SceneHandlerProviderMgr::askAll()\n{\n    for (const auto& each : m_listeners)\n        each->ask();\n}\n' \
  >> "$work/walkPoint/scene/SceneLoad/SceneHandlerProviderMgr.cpp"
expect walkPoint 1 "delivery point 'SceneHandlerProviderMgr::askAll' (walks m_listeners)"
fresh gonePoint
printf 'LogMgr::logNowhere unmet: a point that went\n' >> "$work/gonePoint/scripts/delivery-points.txt"
expect gonePoint 1 "scripts/delivery-points.txt: LogMgr::logNowhere is no delivery point any more"

wait
for name in "${cases[@]}"; do
  judge "$name"
done
(cd "$work/pristine" && md5sum --quiet -c "$work/pristine.sums") > "$work/pristine.changed" 2>&1 ||
  fail "a case changed the small tree's files, which its tree links: $(cat "$work/pristine.changed")"

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "check-emitters: all cases pass"

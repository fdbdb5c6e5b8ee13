#!/usr/bin/env bash
# The file door's check (scripts/check-file-door.sh): the tree itself
# passes; in a copy of it, a stray use of a file API, a tree walk or a
# listing of a folder's entries in a product folder (platform/ and a new
# top-level folder included) fails the check, naming file and line, while
# one in tests/ or in the door itself does not, and a listed reason that
# no longer matches anything fails it too. The door's neighbours in core/
# (its Qt face, its devices, the tree walk) are checked, the walk allowed
# only the calls its allowances count. Excuses hold
# line by line: a new use in a file with excused lines fails, and so do a
# mark naming no reason or another file's, a mark that excuses nothing and
# a marked line copied. Calls split over lines, names forwarded by macros
# or pasted together in them are found; the same words in comments,
# strings and members are not. QSettings made or written outside core/'s
# settings classes is found.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
check="$root/scripts/check-file-door.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The runs share what the check found in each source, so that a case reads
# again only the sources it changed.
mkdir "$work/cache"
export KESTRUNE_CHECK_CACHE="$work/cache"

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

# A removal, a rename, a move or a second name by path through the door's
# path forms (or the layers' wrappers of them) is found; the same forms
# taking a held folder are not.
fresh bypath
cat > "$work/bypath/platform/rsdk/src/Leftovers.cpp" <<'CODE'
void strayRemovals(const std::string& path, const Ptv::Core::FileDoor::Folder& held, std::string& reason)
{
    Ptv::Core::FileDoor::removeFile(path + "/a");
    Ptv::Core::FileTree::remove(path, reason);
    Ptv::Core::FileDoorQt::renameOver(QString(), QString(), &reason);
    Ptv::Core::System::removeDirectoryRecursively(QString());
    Ptv::Core::FileTree::remove(held, path, "sub", reason);
    Ptv::Core::FileTree::remove(held, path, reason);
    Ptv::Core::FileDoor::renameOver(held, path, "a", "b", reason);
    Ptv::Core::FileDoor::removeFileBelow(held, path, "a", reason);
    removeRecursively(path);
}
CODE
expect bypath 1 "platform/rsdk/src/Leftovers.cpp:3: direct use of a file API (path removal)" \
  "platform/rsdk/src/Leftovers.cpp:4: direct use of a file API (path removal)" \
  "platform/rsdk/src/Leftovers.cpp:5: direct use of a file API (path removal)" \
  "platform/rsdk/src/Leftovers.cpp:6: direct use of a file API (path removal)" \
  "platform/rsdk/src/Leftovers.cpp:11: direct use of a file API (path removal)"
grep -q "Leftovers.cpp:[789]:\|Leftovers.cpp:10:" "$work/bypath.out" && fail "bypath: a form taking a held folder was found: $(cat "$work/bypath.out")"

# Entries made by path that are no regular file (a link, a FIFO, a
# device) and a QDir's removal or rename by path are found; members of
# the same names are not.
fresh specials
cat > "$work/specials/mvxdatacontrol/StraySpecials.cpp" <<'CODE'
void straySpecials(QString& text, Node* node, const QDir& given, Settings& settings)
{
    ::symlink("a", "b");
    symlinkat("a", 3, "b");
    ::mkfifo("x", 0600);
    std::filesystem::create_symlink("a", "b");
    QDir(QStringLiteral("x")).rename("a", "b");
    QDir().remove("a");
    text.remove("a");
    node->rename("x");
    QDir folder(QStringLiteral("x"));
    folder.remove("a");
    given.rename("a", "b");
    settings.getApplicationTempDir().remove("a");
    QFileInfo(text).absoluteDir().rename("a", "b");
    QString list;
    list.remove("a");
}
CODE
expect specials 1 "mvxdatacontrol/StraySpecials.cpp:3: direct use of a file API (special entry)" \
  "mvxdatacontrol/StraySpecials.cpp:4: direct use of a file API (special entry)" \
  "mvxdatacontrol/StraySpecials.cpp:5: direct use of a file API (special entry)" \
  "mvxdatacontrol/StraySpecials.cpp:6: direct use of a file API (special entry)" \
  "mvxdatacontrol/StraySpecials.cpp:7: direct use of a file API (path removal)" \
  "mvxdatacontrol/StraySpecials.cpp:8: direct use of a file API (path removal)" \
  "mvxdatacontrol/StraySpecials.cpp:12: direct use of a file API (path removal)" \
  "mvxdatacontrol/StraySpecials.cpp:13: direct use of a file API (path removal)" \
  "mvxdatacontrol/StraySpecials.cpp:14: direct use of a file API (path removal)" \
  "mvxdatacontrol/StraySpecials.cpp:15: direct use of a file API (path removal)"
grep -q "StraySpecials.cpp:\(9\|10\|11\|16\|17\):" "$work/specials.out" && fail "specials: a member or a declaration was found: $(cat "$work/specials.out")"

# A QDir reached otherwise is found too: one `auto` is given, one made
# with new, an array's, one a range-for takes, one a function of the
# source hands back, QFileInfo's dir() and QDir's current(), home(), root()
# and temp(); a QString or a member named alike is not.
fresh folderforms
cat > "$work/folderforms/mvxdatacontrol/StrayFolderForms.cpp" <<'CODE'
QDir folderOf(const QString& path);
void strayFolderForms(const QString& path, const QList<QDir>& list, QString& named)
{
    auto made = QDir(path); made.remove("a");
    auto pointer = new QDir(path); pointer->rename("a", "b");
    QDir several[2]; several[1].remove("a");
    for (const QDir& each : list) each.rename("a", "b");
    folderOf(path).remove("a");
    QFileInfo(path).dir().remove("a");
    QDir::current().remove("a");
    QDir::temp().rename("a", "b");
    QDir::home().remove("a");
    auto cleaned = QDir::cleanPath(path); cleaned.remove("a");
    named.remove("a");
    node->dir()->name().remove("a");
}
CODE
expect folderforms 1 "mvxdatacontrol/StrayFolderForms.cpp:4: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:5: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:6: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:7: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:8: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:9: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:10: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:11: direct use of a file API (path removal)" \
  "mvxdatacontrol/StrayFolderForms.cpp:12: direct use of a file API (path removal)"
grep -q "StrayFolderForms.cpp:\(1\|2\|13\|14\|15\):" "$work/folderforms.out" \
  && fail "folderforms: a QString or a member was found: $(cat "$work/folderforms.out")"

# A file's rules changed by path (its permissions, owner, times, extended
# attributes), a link copied and a temporary folder made by Qt (which
# removes its tree at its end by its path) are found; the same names as
# members or on a descriptor are not.
fresh rules
cat > "$work/rules/mvxdatacontrol/StrayRules.cpp" <<'CODE'
void strayRules(const char* path, Node* node, int descriptor)
{
    ::chmod(path, 0600);
    lchown(path, 0, 0);
    ::utimensat(AT_FDCWD, path, nullptr, 0);
    ::setxattr(path, "user.a", "", 0, 0);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    std::filesystem::copy_symlink(path, "b");
    QTemporaryDir scratch;
    node->chmod(1);
    ::fchmod(descriptor, 0600);
    node->setxattr("a");
}
CODE
expect rules 1 "mvxdatacontrol/StrayRules.cpp:3: direct use of a file API (file rules)" \
  "mvxdatacontrol/StrayRules.cpp:4: direct use of a file API (file rules)" \
  "mvxdatacontrol/StrayRules.cpp:5: direct use of a file API (file rules)" \
  "mvxdatacontrol/StrayRules.cpp:6: direct use of a file API (file rules)" \
  "mvxdatacontrol/StrayRules.cpp:7: direct use of a file API (file rules)" \
  "mvxdatacontrol/StrayRules.cpp:8: direct use of a file API (special entry)" \
  "mvxdatacontrol/StrayRules.cpp:9: direct use of a file API (QTemporaryDir)"
grep -q "StrayRules.cpp:\(10\|11\|12\):" "$work/rules.out" && fail "rules: a member or a descriptor's call was found: $(cat "$work/rules.out")"

# Folders made or removed by path, in every layer: the held form (a
# folder made from "/" through no link, or below a held folder) passes.
fresh folderpath
cat > "$work/folderpath/mvxdatacontrol/StrayFolders.cpp" <<'CODE'
void strayFolders(const QString& path, Ptv::Core::FileDoor::Folder& held, std::string& made, std::string& reason, char* pattern)
{
    Ptv::Core::FolderPath::make(path);
    QDir().mkpath(path);
    QDir(path).mkdir("sub");
    ::mkdir("x", 0777);
    std::filesystem::create_directories("y");
    QDir().rmdir(path);
    held.make("/tmp/x", made, reason);
    Ptv::Core::FileDoor::makeFoldersBelow(held, "x", "sub", made, reason);
    ::mkdirat(held.descriptor(), "z", 0777);
    ::mkdtemp(pattern);
    ::syscall(SYS_mkdir, "w", 0777);
    ::mkdirat(AT_FDCWD, "v", 0777);
    mkdirat(held.descriptor(), "u", 0777);
}
CODE
expect folderpath 1 "mvxdatacontrol/StrayFolders.cpp:12: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:13: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:14: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:3: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:4: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:5: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:6: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:7: direct use of a file API (folder by path)" \
  "mvxdatacontrol/StrayFolders.cpp:8: direct use of a file API (folder by path)"
grep -q "StrayFolders.cpp:\(9\|10\|11\|15\):" "$work/folderpath.out" \
  && fail "folderpath: a form below a held folder was found: $(cat "$work/folderpath.out")"

fresh newfolder
mkdir "$work/newfolder/newlayer"
printf '#include <fstream>\nvoid strayStream() { std::ofstream out("x"); }\n' > "$work/newfolder/newlayer/Stray.cpp"
expect newfolder 1 "newlayer/Stray.cpp:2: direct use of a file API (fstream)"

# Tree walks and the folder listings a hand-written walk is made of, in
# every layer: Qt's, the standard library's and the system's.
fresh walks
printf '#include <QDirIterator>\nvoid strayWalk(const QString& p)\n{\n    QDirIterator it(p, QDirIterator::Subdirectories);\n}\n' \
  > "$work/walks/module/StrayWalk.cpp"
printf 'void strayRemove(const QString& p)\n{\n    QDir(p).removeRecursively();\n}\n' > "$work/walks/app/StrayRemove.cpp"
printf 'void strayList(const QDir& d)\n{\n    for (const QFileInfo& e : d.entryInfoList())\n        strayList(QDir(e.filePath()));\n}\n' \
  > "$work/walks/iray/StrayList.cpp"
printf '#include <filesystem>\nvoid strayStd()\n{\n    for (auto& e : std::filesystem::recursive_directory_iterator(".")) (void)e;\n}\n' \
  > "$work/walks/mvxdatacontrol/StrayStd.cpp"
printf '#include <dirent.h>\nvoid strayDir(const char* p)\n{\n    DIR* d = ::opendir(p);\n    while (readdir(d)) {}\n}\n' \
  > "$work/walks/platform/rsdk/src/StrayDir.cpp"
printf '#include <ftw.h>\nvoid strayFtw(const char* p)\n{\n    nftw(p, nullptr, 8, 0);\n}\n' > "$work/walks/core/StrayFtw.cpp"
expect walks 1 \
  "module/StrayWalk.cpp:4: direct use of a file API (tree walk)" \
  "app/StrayRemove.cpp:3: direct use of a file API (tree walk)" \
  "iray/StrayList.cpp:3: direct use of a file API (folder listing)" \
  "mvxdatacontrol/StrayStd.cpp:4: direct use of a file API (tree walk)" \
  "platform/rsdk/src/StrayDir.cpp:4: direct use of a file API (folder listing)" \
  "platform/rsdk/src/StrayDir.cpp:5: direct use of a file API (folder listing)" \
  "core/StrayFtw.cpp:4: direct use of a file API (tree walk)"

# Removals and copies of whole trees by the standard library, the raw
# listing system call, and sources of the other C++ suffixes.
fresh others
printf '#include <filesystem>\nvoid strayRemoveAll(const char* p)\n{\n    std::filesystem::remove_all(p);\n}\n' \
  > "$work/others/module/StrayRemoveAll.inl"
printf 'void strayCopy(const char* a, const char* b)\n{\n    std::filesystem::copy(a, b, std::filesystem::copy_options::recursive);\n}\n' \
  > "$work/others/app/StrayCopy.cxx"
printf 'void strayDents(int fd, char* b)\n{\n    syscall(SYS_getdents64, fd, b, 4096);\n}\n' > "$work/others/iray/StrayDents.hh"
expect others 1 \
  "module/StrayRemoveAll.inl:4: direct use of a file API (tree walk)" \
  "app/StrayCopy.cxx:3: direct use of a file API (tree walk)" \
  "iray/StrayDents.hh:3: direct use of a file API (folder listing)"

fresh notproduct
mkdir -p "$work/notproduct/tests/core" "$work/notproduct/bench"
echo 'void t() { FILE* f = fopen("x", "r"); }' > "$work/notproduct/tests/core/Stray.cpp"
echo 'void b() { QFile f("x"); }' > "$work/notproduct/bench/Stray.cpp"
echo '// QFile in a comment; QSaveFile too' >> "$work/notproduct/core/Log.cpp"
echo 'void door(const char* p) { ::close(::open(p, O_RDONLY)); }' >> "$work/notproduct/core/OutputFile.cpp"
echo 'void walked(const char* p) { ::closedir(::opendir(p)); }' >> "$work/notproduct/core/SaveTemporaries.cpp"
mkdir -p "$work/notproduct/tests/module"
echo 'void t(const QString& p) { QDirIterator it(p, QDirIterator::Subdirectories); }' > "$work/notproduct/tests/module/Stray.cpp"
expect notproduct 0

# The door's neighbours in core/ are checked: its Qt face and devices
# may use no file API of their own, and the tree walk only the calls its
# allowances list, as many times as they say.
fresh neighbours
echo '    QFile door(QStringLiteral("x"));' >> "$work/neighbours/core/FileDoorQt.cpp"
qt_line="$(wc -l < "$work/neighbours/core/FileDoorQt.cpp")"
echo 'int strayRename(const char* a, const char* b) { return ::rename(a, b); }' >> "$work/neighbours/core/FileSaveDevice.cpp"
device_line="$(wc -l < "$work/neighbours/core/FileSaveDevice.cpp")"
echo 'FILE* strayTreeOpen(const char* p) { return fopen(p, "r"); }' >> "$work/neighbours/core/FileTree.cpp"
tree_line="$(wc -l < "$work/neighbours/core/FileTree.cpp")"
echo 'int strayTreeRename(int d, const char* a, const char* b) { return ::renameat(d, a, d, b); }' >> "$work/neighbours/core/FileTree.cpp"
echo 'int strayTreeUnlink(int d, const char* a) { return ::unlinkat(d, a, 0); }' >> "$work/neighbours/core/FileTree.cpp"
expect neighbours 1 \
  "core/FileDoorQt.cpp:$qt_line: direct use of a file API (QFile)" \
  "core/FileSaveDevice.cpp:$device_line: direct use of a file API (rename)" \
  "core/FileTree.cpp:$tree_line: direct use of a file API (fopen)" \
  "core/FileTree.cpp:$((tree_line + 1)): direct use of a file API (rename)" \
  "core/FileTree.cpp: the allowance of unlinkat (link) matches 7 use(s), listed for 6"

# An allowance that allows nothing any more (the walk's removals gone)
# fails, naming it.
fresh allowedgone
sed -i -e 's/::unlinkat(/unlinkDone(/g' "$work/allowedgone/core/FileTree.cpp"
expect allowedgone 1 "core/FileTree.cpp: the allowance of unlinkat (link) allows nothing any more"

fresh stale
sed -i -e '/::open(/d' -e '/::openat(/d' "$work/stale/core/TempFiles.cpp"
sed -i -e '/entryInfoList(/d' "$work/stale/image/font/FontDatabase.cpp"
expect stale 1 "core/TempFiles.cpp: the reason 'run-folder-sweep' listed for open matches nothing" \
  "image/font/FontDatabase.cpp: the reason 'font-files' listed for folder listing matches nothing"

# Excuses hold for their lines only: new uses of the excused kinds in files
# with excused lines, a hand-written walk among them, fail; so do a mark
# naming no reason, one naming another file's reason, a mark on a line
# without a use, and a marked line copied beside itself.
fresh excused
tempfiles="$work/excused/core/TempFiles.cpp"
printf 'int strayOpen(const char* p)\n{\n    return ::open(p, O_RDONLY);\n}\n' >> "$tempfiles"
open_line=$(($(wc -l < "$tempfiles") - 1))
fonts="$work/excused/image/font/FontDatabase.cpp"
printf 'void strayWalk(const QDir& d)\n{\n    for (const QFileInfo& e : d.entryInfoList())\n        strayWalk(QDir(e.filePath()));\n}\n' >> "$fonts"
walk_line=$(($(wc -l < "$fonts") - 2))
watch="$work/excused/mvxdatacontrol/graph/ResourceFileWatch.cpp"
echo 'int strayUnlisted(const char* p) { return ::open(p, O_RDONLY); } // file door: no-such-reason' >> "$watch"
unlisted_line=$(wc -l < "$watch")
echo 'int strayOther(const char* p) { return ::open(p, O_RDONLY); } // file door: closed-stdout' >> "$watch"
other_line=$(wc -l < "$watch")
echo 'int nothingHere = 0; // file door: watched-folder' >> "$watch"
nothing_line=$(wc -l < "$watch")
listing="$work/excused/core/TempFiles.cpp"
grep -m1 'file door: run-folders' "$listing" >> "$listing"
copied_line=$(wc -l < "$listing")
expect excused 1 \
  "core/TempFiles.cpp:$open_line: direct use of a file API (open) outside the file door: return ::open(p, O_RDONLY);" \
  "image/font/FontDatabase.cpp:$walk_line: direct use of a file API (folder listing)" \
  "mvxdatacontrol/graph/ResourceFileWatch.cpp:$unlisted_line: direct use of a file API (open)" \
  "which scripts/check-file-door.sh does not list" \
  "mvxdatacontrol/graph/ResourceFileWatch.cpp:$other_line: direct use of a file API (open)" \
  "(its mark names the reason 'closed-stdout', which excuses open in program/StdOutput.cpp only)" \
  "mvxdatacontrol/graph/ResourceFileWatch.cpp:$nothing_line: the file door mark 'watched-folder' excuses nothing on this line" \
  "core/TempFiles.cpp: the reason 'run-folders' excuses 2 line(s), listed for 1"
grep -q "TempFiles.cpp:$copied_line" "$work/excused.out" && fail "excused: a marked line was reported as a use of its own"

# Calls split over lines are found at the line they begin on; a member
# split so, and the words in strings and characters, are not uses.
fresh split
printf '%s\n' \
  'void straySplit(const char* p, const QString& q)' \
  '{' \
  '    QFile' \
  '        ::remove(q);' \
  '    auto out = std::ofstream' \
  '        (p);' \
  '    ::' \
  '        open(p, 0);' \
  '    const int fd = open(p,' \
  '                        O_RDONLY);' \
  '    FILE* f = fopen' \
  '        (p, "r");' \
  '    QDir(q)' \
  '        .removeRecursively' \
  '        ();' \
  '    QDir(q).entryList' \
  '        (QDir::Files);' \
  '}' \
  'int strayReturn(const char* a, const char* b)' \
  '{' \
  '    return' \
  '        ::rename(a, b);' \
  '}' > "$work/split/app/StraySplit.cpp"
expect split 1 \
  "app/StraySplit.cpp:3: direct use of a file API (QFile)" \
  "app/StraySplit.cpp:5: direct use of a file API (fstream)" \
  "app/StraySplit.cpp:7: direct use of a file API (open)" \
  "app/StraySplit.cpp:9: direct use of a file API (open)" \
  "app/StraySplit.cpp:11: direct use of a file API (fopen)" \
  "app/StraySplit.cpp:14: direct use of a file API (tree walk)" \
  "app/StraySplit.cpp:16: direct use of a file API (folder listing)" \
  "app/StraySplit.cpp:22: direct use of a file API (rename)"

fresh splitmember
printf '%s\n' \
  'bool notStray(Stream& s, const QString& q)' \
  '{' \
  '    const char* text = R"(QFile f; ::open(p, O_RDONLY); "quoted")";' \
  '    const char quote = '"'"'"'"'"';' \
  '    const QString name = QStringLiteral("QFile ::open( fopen");' \
  '    return s.Stream' \
  '               ::open(q) && s' \
  '                               ->open(text) && s.file()' \
  '                                                  .open(name, O_RDONLY) && quote;' \
  '}' > "$work/splitmember/app/NotStray.cpp"
expect splitmember 0

# Names handed on by macros: forwarded without a call, called through a
# forwarding macro, named bare in a definition, pasted together, or in a
# definition continued over lines.
fresh macros
printf '%s\n' \
  '#define DOOR_OPEN ::open' \
  '#define CALL(f, ...) f(__VA_ARGS__)' \
  '#define OPENER open' \
  '#define SUFFIXED(suffix) ::op##suffix' \
  '#define OPEN_AT(x) ::open ## at(x)' \
  '#define LONG_OPEN(p) \' \
  '    ::open(p, 0)' \
  'int strayMacros(const char* p)' \
  '{' \
  '    CALL(open, p, O_RDONLY);' \
  '    CALL(fopen, p, "r");' \
  '    return DOOR_OPEN(p, 0);' \
  '}' > "$work/macros/module/StrayMacros.cpp"
expect macros 1 \
  "module/StrayMacros.cpp:1: direct use of a file API (open)" \
  "module/StrayMacros.cpp:3: direct use of a file API (open)" \
  "module/StrayMacros.cpp:4: direct use of a file API (pasted name: can form open, open64, openat, ...)" \
  "module/StrayMacros.cpp:5: direct use of a file API (open)" \
  "module/StrayMacros.cpp:7: direct use of a file API (open)" \
  "module/StrayMacros.cpp:10: direct use of a file API (open)" \
  "module/StrayMacros.cpp:11: direct use of a file API (fopen)"

# A marked line excuses one use: a second use of its kind put on it, or
# brought onto it by a call joined from the next line, fails; so does a
# use hidden from the check by a line continuation inside a name or at the
# end of a comment.
fresh oneuse
listing="$work/oneuse/core/TempFiles.cpp"
first=$(grep -n -m1 'file door: run-folders' "$listing" | cut -d: -f1)
sed -i "${first}s|, // file door: run-folders|, QDirIterator more(folder); // file door: run-folders|" "$listing"
fonts="$work/oneuse/image/font/FontDatabase.cpp"
font=$(grep -n -m1 'file door: font-files' "$fonts" | cut -d: -f1)
sed -i "${font}s|{ // file door: font-files|{ const int joined = Qt // file door: font-files|" "$fonts"
sed -i "${font}a\\        ::Key_A; QDir(file.path()).entryList();" "$fonts"
printf '%s\n' \
  'int straySpliced(const char* p)' \
  '{' \
  '    int fd = ::op\' \
  'en(p, 0);' \
  '    /* a comment ended by a continued *\' \
  '/ ::unlink(p); /* and another */' \
  '    return fd;' \
  '}' > "$work/oneuse/app/StraySpliced.cpp"
expect oneuse 1 \
  "core/TempFiles.cpp:$first: direct use of a file API (folder listing)" \
  "image/font/FontDatabase.cpp:$font: direct use of a file API (folder listing)" \
  "app/StraySpliced.cpp:3: direct use of a file API (open)" \
  "app/StraySpliced.cpp:5: direct use of a file API (link)"

# Files made, written or removed by other names: temporary files, cutting
# a file, the raw system calls, spawned processes' files, the standard
# library's copy under any name of its namespace, Qt's lock file and an
# address taken of a common POSIX name.
fresh othernames
printf '%s\n' \
  'namespace stdfs = std::filesystem;' \
  'void strayOthers(char* t, const char* p, posix_spawn_file_actions_t* fa)' \
  '{' \
  '    int fd = mkstemp(t);' \
  '    FILE* f = ::tmpfile();' \
  '    ::truncate(p, 0);' \
  '    syscall(SYS_openat, AT_FDCWD, p, 0);' \
  '    syscall(__NR_unlink, p);' \
  '    posix_spawn_file_actions_addopen(fa, 1, p, O_WRONLY | O_CREAT, 0644);' \
  '    stdfs::rename(p, t);' \
  '    std::filesystem::copy(p, t);' \
  '    QLockFile lock(QString::fromUtf8(p));' \
  '    auto opener = &open;' \
  '    auto remover = &unlink;' \
  '    std::remove(p);' \
  '}' \
  'using namespace std::filesystem;' > "$work/othernames/app/StrayOthers.cpp"
printf '%s\n' 'namespace files = std::filesystem;' 'namespace disk = files;' > "$work/othernames/app/StrayAlias.h"
printf '%s\n' '#include "app/StrayAlias.h"' 'void strayAliased(const char* p) { disk::remove(p); }' \
  > "$work/othernames/app/StrayAliased.cpp"
expect othernames 1 \
  "app/StrayAliased.cpp:2: direct use of a file API (link)" \
  "app/StrayOthers.cpp:4: direct use of a file API (temporary file)" \
  "app/StrayOthers.cpp:5: direct use of a file API (temporary file)" \
  "app/StrayOthers.cpp:6: direct use of a file API (truncate)" \
  "app/StrayOthers.cpp:7: direct use of a file API (open)" \
  "app/StrayOthers.cpp:8: direct use of a file API (link)" \
  "app/StrayOthers.cpp:9: direct use of a file API (open)" \
  "app/StrayOthers.cpp:10: direct use of a file API (rename)" \
  "app/StrayOthers.cpp:11: direct use of a file API (copy_file)" \
  "app/StrayOthers.cpp:12: direct use of a file API (QLockFile)" \
  "app/StrayOthers.cpp:13: direct use of a file API (open)" \
  "app/StrayOthers.cpp:14: direct use of a file API (link)" \
  "app/StrayOthers.cpp:15: direct use of a file API (link)" \
  "app/StrayOthers.cpp:17: direct use of a file API (filesystem namespace)"

# A character constant longer than four characters (which the compiler
# takes, warning) hides no quote from the check.
fresh longcharacter
printf '%s\n' \
  'int strayAfterConstant()' \
  '{' \
  "    int c = 'abcdefgh\"'; int fd = ::open(\"x\", 0); // \"" \
  "    return c + fd + '\\x00000000022';" \
  '}' > "$work/longcharacter/app/StrayAfterConstant.cpp"
expect longcharacter 1 "app/StrayAfterConstant.cpp:3: direct use of a file API (open)"

# Directives and pasting written with digraphs (%: and %:%:) are what
# they stand for.
fresh digraphs
printf '%s\n' \
  '%:define OPENER open' \
  '  %: define JOINED(a, b) a %:%: b' \
  'int strayDigraphs(const char* p) { return OPENER(p, 0) + JOINED(un, link)(p); }' \
  > "$work/digraphs/app/StrayDigraphs.cpp"
expect digraphs 1 \
  "app/StrayDigraphs.cpp:1: direct use of a file API (open)" \
  "app/StrayDigraphs.cpp:2: direct use of a file API (pasted name"

# Sources of other suffixes, and any file a source includes by a name in
# quotes, are checked too.
fresh included
printf '%s\n' '#include "Opens.txt"' 'int strayIncluding() { return OPENS; }' > "$work/included/app/StrayIncluding.cpp"
printf '%s\n' '// the table' '#define OPENS ::open("x", 0)' > "$work/included/app/Opens.txt"
printf '%s\n' 'template <class T> void strayTemplate() { FILE* f = fopen("x", "r"); }' > "$work/included/app/StrayTemplate.tpp"
expect included 1 \
  "app/Opens.txt:2: direct use of a file API (open)" \
  "app/StrayTemplate.tpp:1: direct use of a file API (fopen)"

# Members and names that only look like those are no uses.
fresh othermembers
printf '%s\n' \
  'void notStray(QString& s, Shape& shape, std::vector<int>& v)' \
  '{' \
  '    s.truncate(3);' \
  '    shape->truncate(2);' \
  '    v.erase(std::remove(v.begin(), v.end(), 0), v.end());' \
  '    const bool both = shape.isOpen() && open;' \
  '    QDirIterator::IteratorFlags flags;' \
  '}' > "$work/othermembers/app/NotStray.cpp"
expect othermembers 0

# QSettings writes its file by its own means: one made outside core/'s
# settings classes (on a path, on none, as a temporary, through a pointer
# made for it, or as the base of a class of its own) is found, and so is a
# write through a name given one (by value, pointer or smart pointer, or an
# object of the class derived); the project's own settings (ISettings),
# QSettings' formats and pointers handed in are no uses.
fresh settings
cat > "$work/settings/app/StraySettings.cpp" <<'CODE'
void straySettings(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(QStringLiteral("k"), 1);
    auto* other = new QSettings(path, QSettings::IniFormat);
    other->sync();
    const std::unique_ptr<QSettings> held = std::make_unique<QSettings>(path, QSettings::IniFormat);
    held->remove(QStringLiteral("k"));
    QSettings().clear();
}
class OwnStore : public QSettings
{
    using QSettings::QSettings;
};
void strayOwn(const QString& path)
{
    OwnStore store(path, QSettings::IniFormat);
    store.beginWriteArray(QStringLiteral("a"));
}
void notStray(Ptv::Core::ISettings& preferences, QSettings::Format format, QSettings* given)
{
    preferences.setValue(QStringLiteral("k"), int(format));
    preferences.sync();
}
CODE
expect settings 1 \
  "app/StraySettings.cpp:3: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:4: direct use of a file API (settings write)" \
  "app/StraySettings.cpp:5: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:6: direct use of a file API (settings write)" \
  "app/StraySettings.cpp:7: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:8: direct use of a file API (settings write)" \
  "app/StraySettings.cpp:9: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:11: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:17: direct use of a file API (QSettings)" \
  "app/StraySettings.cpp:18: direct use of a file API (settings write)"
grep -q "StraySettings.cpp:\(13\|22\|23\):" "$work/settings.out" \
  && fail "settings: a use of the project's settings or of QSettings' names was found: $(cat "$work/settings.out")"
# A new QSettings in core/'s settings class outruns its allowance.
fresh settingsclass
printf '%s\n' 'void straySettingsProbe() { QSettings another(QStringLiteral("x"), QSettings::IniFormat); }' \
  >> "$work/settingsclass/core/DefaultSettings.cpp"
expect settingsclass 1 "core/DefaultSettings.cpp: the allowance of CheckedQSettings QSettings (QSettings) matches 11 use(s)"

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-file-door: every case passed"

#!/usr/bin/env bash
# Every file of the product is read and written through the file door of
# core/ (FileDoor.h and the classes beside it), and every folder tree is
# listed, copied and removed through its walk (FileTree.h). This lists
# every direct use of a file API, every tree walk and every listing of a
# folder's entries (the piece a hand-written walk is made of) in the
# product sources outside the door and fails (exit 1, naming file and line)
# on any that is not excused.
#
#   scripts/check-file-door.sh [root]     (default: this checkout)
#
# An excuse is given line by line: the line of the use carries the mark
#     // file door: <reason>
# naming one of the reasons below, each listed for one file, the kinds of
# use it excuses and the number of lines marked with it. A use on a line
# without a mark, a mark naming no reason (or one listed for another file
# or kind), a mark that excuses nothing on its line, a reason marked on
# another number of lines than listed and a reason marked nowhere all fail,
# so that the excuses stay as few as the uses they excuse. A marked line
# excuses one use of each kind its reason lists: a second one put on it
# fails as well.
#
# A change of a file's rules by its path (permissions, owner, times,
# extended attributes) counts as a use too, and so does a QTemporaryDir,
# which removes its tree by its path at its end, following a link put at
# its name. A folder made relative to the working folder (`mkdirat` on
# AT_FDCWD) is a folder made by path, and a removal or rename through a
# QDir (one the source names, or one a call hands back, as
# `absoluteDir()`) is a removal by path.
#
# QSettings writes the file it is made on (its default one, the user's
# settings, when made on none) by its own means, never through the door:
# a QSettings made (on a path, on none, as a temporary, through a pointer
# made for it, or as the base of a class) counts, and so does a write
# through a name the source gives a QSettings or a class of its own derived
# from one (its setValue, remove, clear, sync, beginWriteArray or
# setArrayIndex), by value, pointer, reference or smart pointer. The
# settings classes of core/ are allowed theirs: the working copy they give
# QSettings is their own, and the door saves it over the file.
#
# A source is read as the compiler reads it: a line continued by a
# backslash inside a name or a comment's end is joined, comments, strings
# and #include lines are no uses, and a call split over lines
# (`QFile\n::open`, `std::ofstream\n(`, `open(path,\nO_RDONLY)`) is joined
# first. Any name of the standard library's file system namespace (an
# alias, `filesystem::` after `using namespace std`) counts as std::filesystem,
# and a using-directive for that namespace, which would hide its calls
# among members, is a use itself. A name that
# cannot be a member (::open, fopen, opendir, ...) counts also where it is
# not called (a macro forwarding it, its address taken), and so does the
# address of a common one (`&open`, `&unlink`); in a macro's
# definition, so does a bare `open`, `rename`, `link`, `unlink` or `remove`,
# and a name pasted together (`##`) that can form the name of a file API.
#
# The door's neighbours in core/ (its Qt face and devices, the tree walk)
# are checked as well. Where a neighbour's own work is made of such calls
# (the walk opens and lists folders), an allowance below names, for its
# file, the kind, the calls, the number of uses it allows and why: a use of
# a call or kind it does not list fails, and so does an allowance whose
# number no longer holds or that allows nothing any more.
#
# Product sources: every top-level folder of the checkout that holds C or
# C++ sources, platform/ included, except the folders below that are not
# product (tests, benchmarks, fuzz targets, scripts, build files, examples,
# build folders), and every file such a source includes by a name in quotes,
# whatever its suffix.
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

not_product='^(tests|bench|fuzz|scripts|cmake|examples|build.*|\..*)$'

# The door itself: the files that make, write, place and remove files
# (core/FileDoor.h names its classes).
door_files=(
  core/FileDoor.h core/FileDoor.cpp
  core/FileDoorPaths.h core/FileDoorPaths.cpp
  core/HeldFolder.h core/HeldFolder.cpp
  core/InputFile.h core/InputFile.cpp
  core/OutputFile.h core/OutputFile.cpp
  core/SaveTemporaries.h core/SaveTemporaries.cpp
  core/FileLock.h core/FileLock.cpp
  core/JournalFile.h core/JournalFile.cpp
)

# file|kind|calls (space-separated)|uses|why the neighbour makes these
# calls itself. The tree copy writes each file through the door's save,
# into the destination folder it holds: none of these opens, makes,
# renames or removes a file's content.
allowed='
core/FileTree.cpp|folder listing|fdopendir readdir|2|the walk lists the folders it holds open, one level at a time (the removal empties each folder through it)
core/FileTree.cpp|open|open openat|15|the walk holds each folder open (O_DIRECTORY, never through a link below the root) relative to the one above, and climbs back by ".."; the copy makes and holds the destination'"'"'s folders the same way and takes back the ones it made; where a link leads is asked through an O_PATH descriptor
core/FileTree.cpp|access|access faccessat|2|whether the user may read an entry of the walk, asked in the folder that listed it while the walk holds it open (its path is not resolved again), by its path only for the root
core/FileDoorQt.cpp|path removal|FileDoor|4|the Qt face hands the door'"'"'s moves, second names, renames and removals by path on, the names turned into their bytes
core/DefaultSettings.cpp|QSettings|QSettings CheckedQSettings|10|the settings class gives QSettings a private working copy of the file (the door saves it over the file once QSettings wrote it), reads the file and the copy written to compare them, asks QSettings where its default store lies, and leaves a store that is no file to QSettings
core/DefaultSettings.cpp|settings write|setValue remove sync beginWriteArray setArrayIndex|7|the settings class'"'"'s writes go to QSettings'"'"' private working copy, which the door saves over the file
core/FileTree.cpp|link|unlinkat|6|the removal takes each entry of the folder it holds, relative to it; the copy takes away a link that stands where a folder or a file goes, and what a failed copy made where nothing was
'

# kind|Perl regular expression of a direct use. POSIX calls whose names
# are also common member names (open, link, rename) count written as
# ::name or std::name, as this code writes them, or plainly with an
# O_ flag in the same statement; a member (x.open, y->open, Class::open)
# never. std::remove counts with one argument (the algorithm takes three).
q='(?<![\w.>:~])'
patterns=(
  "QFile|\bQFile\b(?!::(?:encodeName|decodeName)\b)"
  "QSaveFile|\bQSaveFile\b"
  "QTemporaryFile|\bQTemporaryFile\b"
  "fstream|\b(?:std::)?(?:basic_)?(?:w?[io]?fstream|filebuf)\b"
  "fopen|${q}(?:::|std::)?(?:fopen|fopen64|freopen)\b"
  "temporary file|${q}(?:::|std::)?(?:mkstemp|mkstemp64|mkstemps|mkostemp|mkostemps|tmpfile|tmpfile64)\b(?!::)"
  "truncate|${q}(?:::)?(?:truncate|truncate64)\b(?!::)|\b(?:std::filesystem::|fs::)resize_file\b"
  "open|(?<![\w:])(?:::|std::)(?:open|open64|openat|openat2|creat|creat64)\b(?!::)|${q}(?:open64|openat|openat2|creat|creat64|open_by_handle_at|posix_spawn_file_actions_addopen)\b(?!::)|${q}open\b(?!::)[^;{}]*\bO_(?:RDONLY|WRONLY|RDWR|CREAT)\b|(?:[=(,{?:]|\breturn)\s*&\s*(?:open|creat)\b(?!\s*::)|\b(?:SYS|__NR)_(?:open|openat|openat2|creat)\b"
  "rename|(?<![\w:])(?:::|std::|std::filesystem::|fs::)(?:rename|renameat|renameat2)\b(?!::)|${q}(?:renameat|renameat2)\b(?!::)|(?:[=(,{?:]|\breturn)\s*&\s*rename\b(?!\s*::)|\b(?:SYS|__NR)_(?:rename|renameat|renameat2)\b"
  "link|(?<![\w:])(?:::|std::filesystem::|fs::)(?:link|linkat|unlink|unlinkat|remove|create_hard_link)\b(?!::)|(?<![\w:])std::remove\s*\((?:[^(),;{}]|\((?:[^()]|\([^()]*\))*\))*\)|${q}(?:linkat|unlinkat)\b(?!::)|(?:[=(,{?:]|\breturn)\s*&\s*(?:link|unlink|remove)\b(?!\s*::)|\b(?:SYS|__NR)_(?:link|linkat|unlink|unlinkat)\b"
  "special entry|${q}(?:::)?(?:symlink|symlinkat|mkfifo|mkfifoat|mknod|mknodat)\b(?!::)|\b(?:std::filesystem::|fs::)?(?:create_(?:directory_)?|copy_)symlink\s*\(|\b(?:SYS|__NR)_(?:symlink|symlinkat|mknod|mknodat)\b"
  "file rules|${q}(?:::)?(?:chmod|fchmodat|fchmodat2|chown|lchown|fchownat|utime|utimes|lutimes|futimesat|utimensat|setxattr|lsetxattr|removexattr|lremovexattr)\s*\(|\b(?:std::filesystem::|fs::)permissions\s*\(|\b(?:SYS|__NR)_(?:chmod|fchmodat|chown|lchown|fchownat|utime|utimes|utimensat|setxattr|lsetxattr|removexattr|lremovexattr)\b"
  "QTemporaryDir|\bQTemporaryDir\b"
  "copy_file|\b(?:std::filesystem::|fs::)?copy_file\s*\(|\b(?:std::filesystem::|fs::)(?:copy_file|copy)\b(?!::)"
  "QLockFile|\bQLockFile\b"
  "filesystem namespace|\busing\s+namespace\s+(?:::)?(?:std::)?(?:experimental::)?filesystem\b"
  "FreeImage|\bFreeImage_(?:Load|Save|GetFileType)U?\b"
  "libarchive|\barchive_(?:read|write)_open_(?:filename|filename_w|filenames|file|FILE)\b"
  "tree walk|\bQDirIterator::Subdirectories\b|\bQDirListing::IteratorFlag::Recursive\b|(?:\.|->)removeRecursively\s*\(\s*\)|\brecursive_directory_iterator\b|\bremove_all\s*\(|\b(?:std::filesystem::|fs::)remove_all\b|\bcopy_options::recursive\b|${q}(?:::)?(?:nftw|nftw64|ftw|ftw64|fts_open)\b"
  "folder listing|\bQDirIterator\b(?!::)|\bQDirListing\b(?!::)|\bentry(?:Info)?List\s*\(|\bdirectory_iterator\b|${q}(?:::)?(?:opendir|fdopendir|readdir|readdir64|readdir_r|scandir|scandirat|getdents|getdents64)\b|\b(?:SYS|__NR)_getdents(?:64)?\b"
  "access|(?<![\w:])::(?:access|euidaccess|eaccess)\s*\(|\b(?:faccessat|faccessat2)\s*\("
  "path removal|\b(?:FileDoor|FileDoorQt)::removeFile\s*\((?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*\)|\bFileTree::remove\s*\((?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*,(?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*\)|\b(?:FileDoor|FileDoorQt)::(?:renameOver|moveFile|addName)\s*\((?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*,(?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*(?:,(?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*)?\)|\bSystem::removeDirectoryRecursively\s*\(|\bQDir\s*\((?:[^()]|\([^()]*\))*\)\s*\.\s*(?:remove|rename)\s*\(|\bModule::(?:removeFile|removeDirRecursively)\s*\(|(?<![\w.>:~])(?<!bool )(?:removeFile|removeRecursively)\s*\((?:[^(),;{}]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*\)"
  "folder by path|(?<!bool )\bFolderPath::make\s*\(|\b(?:mkpath|rmpath)\s*\(|(?<![\w:])(?:::|std::filesystem::|fs::)?(?:mkdir|rmdir)\s*\(|(?:\.|->)(?:mkdir|rmdir)\s*\(|\b(?:std::filesystem::|fs::)?create_director(?:y|ies)\s*\(|${q}(?:::)?mkdtemp\b(?!::)|\b(?:SYS|__NR)_(?:mkdir|rmdir)\b|${q}(?:::)?mkdirat\s*\(\s*AT_FDCWD\b|\b(?:SYS|__NR)_mkdirat\s*,\s*AT_FDCWD\b"
  "LZMA SDK|\b(?:File_Open|InFile_Open|InFile_OpenW|OutFile_Open|OutFile_OpenW|CFileInStream|CFileOutStream|CFileSeqInStream|FileInStream_CreateVTable|FileOutStream_CreateVTable|FileSeqInStream_CreateVTable)\b"
)

# Every match of an expression above holds one of these words: only the
# statements that hold one are matched against the expressions.
words='QFile QSaveFile QTemporaryFile QLockFile fstream filebuf fopen freopen open creat rename link remove copy_file
fs::copy filesystem mkstemp mkostemp tmpfile truncate resize_file
FreeImage_ archive_ QDirIterator QDirListing removeRecursively directory_iterator copy_options ftw fts_open
opendir readdir scandir getdents entryList entryInfoList File_Open InFile_Open OutFile_Open CFileInStream
CFileOutStream CFileSeqInStream FileInStream_CreateVTable FileOutStream_CreateVTable FileSeqInStream_CreateVTable
access euidaccess eaccess faccessat chmod chown utime setxattr removexattr permissions QTemporaryDir removeFile renameOver moveFile addName FileTree::remove removeDirectoryRecursively
removeDirRecursively removeRecursively mkdir mkdtemp rmdir mkpath rmpath create_director FolderPath::make QSettings setValue sync
clear beginWriteArray setArrayIndex symlink mkfifo mknod'

# kind|expression of a use in a macro's definition only: the common names
# a macro can hand on without calling them.
macro_patterns=(
  "open|${q}(?:open|creat)\b(?!::)"
  "rename|${q}rename\b(?!::)"
  "link|${q}(?:link|unlink|remove)\b(?!::)"
)

# The names of file APIs a name pasted together in a macro must not be
# able to form (a parameter of the macro stands for any name).
pasted_names='open open64 openat openat2 creat creat64 fopen fopen64 freopen rename renameat renameat2
link linkat unlink unlinkat remove remove_all create_hard_link copy_file nftw nftw64 ftw ftw64 fts_open
opendir fdopendir readdir readdir64 readdir_r scandir scandirat getdents getdents64
QFile QSaveFile QTemporaryFile QTemporaryDir QDirIterator QDirListing fstream ifstream ofstream wfstream wifstream wofstream
basic_fstream basic_ifstream basic_ofstream filebuf basic_filebuf mkstemp mkostemp tmpfile truncate QLockFile entryList entryInfoList removeRecursively
directory_iterator recursive_directory_iterator FreeImage_Load FreeImage_LoadU FreeImage_Save FreeImage_SaveU
FreeImage_GetFileType FreeImage_GetFileTypeU archive_read_open_filename archive_read_open_filename_w
archive_read_open_filenames archive_read_open_file archive_read_open_FILE archive_write_open_filename
archive_write_open_filename_w archive_write_open_file archive_write_open_FILE File_Open InFile_Open InFile_OpenW
OutFile_Open OutFile_OpenW symlink symlinkat create_symlink create_directory_symlink copy_symlink mkfifo mkfifoat mknod mknodat
chmod fchmodat chown lchown fchownat utime utimes lutimes utimensat'

# reason|file|kinds (comma-separated)|lines marked|why the door cannot take
# these uses.
reasons='
run-folder-sweep|core/TempFiles.cpp|open|2|the sweep of ended run folders holds descriptors of folders (O_DIRECTORY, O_NOFOLLOW) to examine them race-free; no file content passes
run-folders|core/TempFiles.cpp|folder listing|1|the run folders lying directly in the temporary folder, one level; each is removed through the walk
run-folder-cut-short|core/TempFiles.cpp|folder listing|2|the names in a run folder found without its lock file and the claims of runs making their folders in the temporary folder, one level, through the descriptor the sweep holds, to tell a making cut short; no file is opened
run-folder-claim|core/TempFiles.cpp|open|2|the claim of a run on the temporary folder while it makes its folder: the folder held through a descriptor (O_DIRECTORY, O_NOFOLLOW) and an empty file made new in it (O_EXCL, O_NOFOLLOW) and locked; no content passes
run-folder-claim-removal|core/TempFiles.cpp|link|2|the claim of a run removed once its folder is locked, and that of an ended run removed while its abandoned lock is held, in the temporary folder held through a descriptor
font-files|image/font/FontDatabase.cpp|folder listing|1|the font files lying directly in each font folder, one level; no folder is entered
watched-folder|mvxdatacontrol/graph/ResourceFileWatch.cpp|folder listing|1|the names lying directly in a watched resource'"'"'s folder, to see which files appeared; no folder is entered
tree-at-a-path|core/System.cpp|path removal|1|removeDirectoryRecursively removes the tree at a path its caller names; every caller is marked here
delete-directory|core/TempFiles.cpp|path removal|1|deleteDirectory removes the folder at the path its caller names
run-folder-removal|core/TempFiles.cpp|open,link|3|a run folder held through the door while it is removed: listed through a descriptor of its own (O_DIRECTORY, O_NOFOLLOW), its files removed in it, its lock file last; no file content passes
module-paths|module/ModulePaths.cpp|path removal|2|the module layer'"'"'s removal of a file and of a tree at a path its caller names
mdl-files|iray/modules/MDLFiles.cpp|path removal|2|the renderer layer'"'"'s names for the module layer'"'"'s removals at a path its caller names (the texture pass of the module saver removes by them in its working folder)
texture-pass|iray/modules/saver/PostProcessPasses.cpp|path removal|1|the module saver'"'"'s texture pass takes back the textures it moved in the saver'"'"'s own working folder by their paths (left by path: the pass is given the working file'"'"'s path, not the folder the saver holds)
moved-file|mvxdatacontrol/io/ExportFolder.cpp|path removal|1|a regular file moved between two paths its caller names by the door'"'"'s move, which holds the source'"'"'s folder from its look to its removal
export-working-folders|mvxdatacontrol/io/PackageExporter.cpp|path removal|2|the working folders of an archive export, made by it in the program'"'"'s temporary folder, removed by their paths once the archive is written
folder-path|core/FolderPath.cpp|folder by path|1|FolderPath::make makes the folders of a path its caller names, following links; where a folder is held (an export, its locks, a package written) it is made through FileDoor::Folder::make instead
settings-folder|core/ApplicationSettings.cpp|folder by path|2|the program'"'"'s own settings and run folders below the user'"'"'s home or temporary folder, made by path before anything is held there
run-folder-make|core/TempFiles.cpp|folder by path|4|the temporary folder and a run'"'"'s own folder in it, made by path before the run holds anything there (the run folder itself is made unique, never taken from another)
default-settings-folder|core/ApplicationSettingsDefaultDelegate.cpp|folder by path|1|the default settings'"'"' folder, made by path before QSettings writes there
module-saver-folders|iray/modules/saver/MDLModuleSaver.cpp|folder by path|1|the module saver'"'"'s working folder made unique by path in the target'"'"'s folder (a link there fails its hold)
mdl-files-folder|iray/modules/MDLFiles.cpp|folder by path|1|the renderer layer'"'"'s name for making the folder at a path its caller names
module-paths-folder|module/ModulePaths.cpp|folder by path|1|the module layer'"'"'s making of the folder at a path its caller names
resources-folder|mvxdatacontrol/data/DataTools.cpp|folder by path|1|the program'"'"'s own resources folder in its temporary folder, made by path before it is held
package-reader-folder|mvxdatacontrol/io/PackageReader.cpp|folder by path|1|the folder an archive is unpacked into, in the program'"'"'s temporary folder, made by path before it is held
settings-working-folder|core/DefaultSettings.cpp|QTemporaryDir|2|the private folder of the settings'"'"' working copy, made unique in the temporary folder by QTemporaryDir with its removal off: held through the door from its making, it goes through the door'"'"'s removal
settings-working-time|core/DefaultSettings.cpp|file rules|1|the time of change of the settings'"'"' private working copy, set a second on (never through a link) where a rewrite kept its size and time, so that QSettings sees it changed
run-folder-unique|core/TempFiles.cpp|QTemporaryDir|1|a run'"'"'s own folder made unique in the temporary folder (mkdtemp) by QTemporaryDir with its removal off; the run removes it through the door
closed-stdout|program/StdOutput.cpp|open|1|a closed standard output is filled with /dev/null, so that no file the run opens later takes descriptor 1 and receives the report; nothing is read or written through it
'

# The names of C and C++ sources and of the files they include.
source_names=()
for suffix in cpp h c hpp cc cxx hxx hh inl ipp tpp txx inc def ixx cppm mpp c++ h++ C H cu cuh mm; do
  [ "${#source_names[@]}" -eq 0 ] || source_names+=(-o)
  source_names+=(-name "*.$suffix")
done

mapfile -t folders < <(cd "$root" && for d in */; do
  d="${d%/}"
  [[ "$d" =~ $not_product ]] && continue
  if [ -n "$(find "$d" -type f \( "${source_names[@]}" \) -print -quit)" ]; then
    echo "$d"
  fi
done)
[ "${#folders[@]}" -gt 0 ] || exit 0

# A run given a folder in KESTRUNE_CHECK_CACHE (an absolute path) keeps
# there what it found in each source, keyed by the source's text, this
# check's own and its lists, and reads it back for a source met again.
if [ -n "${KESTRUNE_CHECK_CACHE:-}" ]; then
  KESTRUNE_CHECK_SELF="$(md5sum < "${BASH_SOURCE[0]}")"
  export KESTRUNE_CHECK_SELF
fi

# One pass over every file.
cd "$root"
find "${folders[@]}" -type f \( "${source_names[@]}" \) | sort |
  perl -e '
    use strict;
    use warnings;
    use List::Util qw(max min);
    use Digest::MD5 qw(md5_hex);
    use Storable qw(nstore retrieve);
    my $cacheDir = $ENV{KESTRUNE_CHECK_CACHE} // "";
    my $cacheSalt = join "\0", $ENV{KESTRUNE_CHECK_SELF} // "", $^V, @ARGV;
    my ($doorList, $reasonList, $allowedList, $pastedList, $wordList, $patternCount, @rest) = @ARGV;
    my $words = join "|", map { quotemeta } split " ", $wordList;
    $words = qr/$words/;
    my %door = map { $_ => 1 } split /\n/, $doorList;
    my @pasted = split " ", $pastedList;
    my (@patterns, @macroPatterns);
    for my $i (0 .. $#rest) {
        my ($kind, $re) = split /\|/, $rest[$i], 2;
        push @{$i < $patternCount ? \@patterns : \@macroPatterns}, [$kind, qr/$re/];
    }
    my (%reason, @reasonOrder);
    for (split /\n/, $reasonList) {
        next unless /\S/;
        my ($id, $file, $kinds, $lines) = split /\|/;
        $reason{$id} = { file => $file, kinds => { map { $_ => 1 } split /,/, $kinds }, lines => $lines, marked => 0 };
        push @reasonOrder, $id;
    }
    my (%allowance, @allowanceOrder);
    for (split /\n/, $allowedList) {
        next unless /\S/;
        my ($file, $kind, $calls, $count) = split /\|/;
        my $key = "$file|$kind|$calls";
        $allowance{$key} = { file => $file, kind => $kind, calls => { map { $_ => 1 } split " ", $calls }, count => $count, used => 0 };
        push @allowanceOrder, $key;
    }
    # The name of the call a use matched (`::openat` is openat).
    sub callName {
        my ($text) = @_;
        # A member called (`settings->setValue(`): its name.
        return $1 if $text =~ /(?:\.|->)\s*(\w+)\s*\($/;
        $text =~ s/^(?:[\s&=(,{?:<]|\b(?:return|public|protected|private|virtual|const)\b)*//;
        $text =~ s/^(?:std::|fs::)//;
        return $text =~ /^(\w+)/ ? $1 : "";
    }
    # Words after which a qualifier at the start of the next line is the
    # global one, not a continuation.
    my $keyword = qr/^(?:return|co_return|co_yield|co_await|throw|else|do|case|new|delete|sizeof|alignof|decltype|typename|const|constexpr|static|inline|extern|volatile|auto|using|namespace|friend|virtual|explicit|operator|goto|and|or|not|void|int|bool|char|long|short|unsigned|signed|float|double)$/;

    # The line (from 1) of each offset of a text.
    sub lineMap { my @starts = (0); while ($_[0] =~ /\n/g) { push @starts, pos($_[0]) } return \@starts }
    sub lineAt {
        my ($starts, $offset) = @_;
        my ($low, $high) = (0, scalar @$starts);
        while ($high - $low > 1) { my $mid = ($low + $high) >> 1; if ($starts->[$mid] <= $offset) { $low = $mid } else { $high = $mid } }
        return $low + 1;
    }
    sub newlines { my $n = ($_[0] =~ tr/\n//); return "\n" x $n }

    my $status = 0;
    my @messages;
    my @files = <STDIN>;
    chomp @files;
    my %listed = map { $_ => 1 } @files;
    # The names the standard library'"'"'s file system namespace has in any
    # source (a header may give it one for the files that include it), an
    # alias of an alias among them.
    my @aliases = ("(?:::)?(?:std\\s*::\\s*)?(?:experimental\\s*::\\s*)?filesystem");
    my (%aliasOf, %sourceOf);
    # A file a product source includes by a name in quotes is product
    # source too, whatever its name (a table of code in a .txt file).
    for (my $next = 0; $next < @files; ++$next) {
        my $file = $files[$next];
        open(my $in, "<", $file) or die "cannot read $file\n";
        local $/;
        my $source = <$in>;
        close $in;
        $sourceOf{$file} = $source unless $door{$file};
        while (!$door{$file} && $source =~ /^[ \t]*(?:\#|%:)[ \t]*include(?:_next)?[ \t]*"([^"\n]+)"/mg) {
            my $name = $1;
            (my $folder = $file) =~ s{[^/]*$}{};
            for my $candidate ("$folder$name", $name) {
                next unless -f $candidate;
                my $path = $candidate;
                1 while $path =~ s{(^|/)\./}{$1} || $path =~ s{(^|/)(?!\.\./)[^/]+/\.\./}{$1};
                last if $path =~ m{^(?:/|\.\./)};
                push @files, $path unless $listed{$path}++;
                last;
            }
        }
        while ($source =~ /\bnamespace\s+(\w+)\s*=\s*(?:::)?\s*([\w:\s]*?)\s*;/g) {
            (my $target = $2) =~ s/\s+//g;
            $aliasOf{$1} = $target;
        }
    }
    for (my $grown = 1; $grown;) {
        $grown = 0;
        my $known = join "|", @aliases;
        for my $name (sort keys %aliasOf) {
            next unless $aliasOf{$name} =~ /^(?:$known)$/;
            push @aliases, $name;
            delete $aliasOf{$name};
            $grown = 1;
        }
    }
    my $alias = join "|", @aliases;
    for my $file (@files) {
        next if $door{$file};
        my $source = delete $sourceOf{$file};
        my @text = split /\n/, $source, -1;
        my (%mark, %found, %uses, %calls);
        # What a source holds depends on its text, the names of the file
        # system namespace and this check alone: a run given a folder to
        # keep it in (KESTRUNE_CHECK_CACHE, as the self-test does for its
        # many runs over near-copies of one tree) reads it back.
        my $kept = $cacheDir ? "$cacheDir/" . md5_hex(join "\0", $cacheSalt, $alias, $source) : "";
        if ($kept ne "" && -f $kept) {
            my $found = retrieve($kept);
            %mark = %{$found->[0]}; %found = %{$found->[1]}; %uses = %{$found->[2]}; %calls = %{$found->[3]};
        } else {
            # A line continued by a backslash where it cuts a name, an operator
            # or the end of a comment (`::op\` / `en(`, `*\` / `/`) is joined as the
            # compiler joins it; the newlines taken out go to the end of the
            # continued line, so that every other line keeps its number.
            $source = join "\n", map {
                my $cut = 0;
                ++$cut while s/(?<=\S)\\\n(?=\S)//;
                $_ . ("\n" x $cut);
            } split /(?<!\\)\n/, $source, -1;
            my $starts = lineMap($source);
            # Comments (their marks noted), strings and characters go, their
            # lines kept; a number with separators is left as it is.
            (my $code = $source) =~ s{
                ((?<![\w.])\d[\w.]*\x27[\w.\x27]*)
              | (//(?:[^\n\\]|\\.)*|/\*.*?\*/)
              | ((?<!\w)(?:u8|[uUL])?R"([^()\\\s]{0,16})\(.*?\)\4")
              | ("(?:[^"\\\n]|\\.)*"|\x27(?:[^\x27\\\n]|\\.)+\x27)
            }{
                my ($at, $number, $comment, $raw, $quoted) = ($-[0], $1, $2, $3, $5);
                if (defined $number) { $number }
                elsif (defined $comment) {
                    $mark{lineAt($starts, $at)} = $1 if $comment =~ m{^(?://|/\*)\s*file door:\s*([\w-]+)};
                    " " . newlines($comment);
                }
                elsif (defined $raw) { "\"\"" . newlines($raw) }
                else { my $q = substr($quoted, 0, 1); $q . $q . newlines($quoted) }
            }gsex;

            # Directives: #include lines go; a macro definition is checked for
            # what it may hand on and ended like a statement.
            # The digraphs of # and ## are what they stand for.
            $code =~ s/%:%:/##/g;
            $code =~ s/^([ \t]*)%:/$1#/mg;
            my $codeStarts = lineMap($code);
            $code =~ s{^([ \t]*\#[ \t]*(\w*))((?:[^\n\\]|\\.)*)}{
                my ($at, $head, $name, $body) = ($-[0], $1, $2, $3);
                if ($name eq "include" || $name eq "import" || $name eq "include_next") { newlines($body) }
                elsif ($name eq "define") {
                    my $line = lineAt($codeStarts, $at);
                    my $lineIn = sub { $line + (substr($body, 0, $_[0]) =~ tr/\n//) };
                    my %parameters = ("__VA_ARGS__" => 1);
                    if ($body =~ /^\s*\w+\(([^)]*)\)/) { $parameters{$_} = 1 for map { s/\s+//gr } split /,/, $1 }
                    (my $definition = $body) =~ s/^\s*\w+(?:\([^)]*\))?//;
                    my $offset = length($body) - length($definition);
                    for my $p (@macroPatterns) {
                        while ($definition =~ /$p->[1]/g) { $found{$lineIn->($offset + $-[0])}{$p->[0]} //= "" }
                    }
                    while ($definition =~ /(\w+)((?:\s*\#\#\s*\w+)+)/g) {
                        my $at = $-[0];
                        my @pieces = split /\s*\#\#\s*/, $1 . $2;
                        my $re = join "", map { $parameters{$_} ? "\\w*" : quotemeta } @pieces;
                        my @forms = grep { /^$re$/ } @pasted;
                        @forms = (@forms[0 .. 2], "...") if @forms > 3;
                        $found{$lineIn->($offset + $at)}{"pasted name"} = join(", ", @forms) if @forms;
                    }
                    "$head$body ;";
                }
                else { "$head$body" }
            }gmse;
            $code =~ s/\\\n/ \n/g;
            # Pasted names are seen whole.
            $code =~ s/[ \t]*\#\#[ \t]*//g;
            # Every name of the standard library'"'"'s file system namespace is
            # written fs:: (an alias of it, or filesystem:: after using namespace
            # std).
            $code =~ s/(?<![\w:])(?:$alias)\s*::(?=\s*\w)/fs::/g;

            # Calls split over lines are joined; the newlines taken out go to
            # the end of the joined line, so that every other line keeps its
            # number.
            for (my $round = 0; $round < 16 && $code =~ /::[ \t]*\n|\n[ \t]*(?:::|\()/; ++$round) {
                my $joined = 0;
                $joined += $code =~ s{::[ \t]*((?:\n[ \t]*)+)([^\n]*)}{ "::" . $2 . newlines($1) }ge;
                # A qualifier or a call at the start of a line continues the name
                # the line before ends with (after a word such as return, a
                # qualifier is the global one and stays where it is).
                $code =~ s{(\w+|[>)\]])[ \t]*((?:\n[ \t]*)+)(::|\()([^\n]*)}{
                    my ($whole, $before, $breaks, $opening, $rest) = ($&, $1, $2, $3, $4);
                    $opening eq "::" && ($before =~ $keyword || $before eq ")" || $before eq "]")
                        ? $whole
                        : (++$joined, $before . $opening . $rest . newlines($breaks))[1];
                }ge;
                last unless $joined;
            }

            # The names this source gives QSettings objects (of QSettings or of
            # a class it derives from it), by value, pointer, reference or
            # smart pointer: their writes are settings written outside the door.
            my @settingsTypes = ("QSettings");
            while ($code =~ /\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*(?:(?:public|protected|private|virtual)\s+)*QSettings\b(?!\s*::)/g) {
                push @settingsTypes, $1;
            }
            my $settingsType = join "|", @settingsTypes;
            my %settingsNames;
            while ($code =~ /\b(?:$settingsType)\b(?!\s*::)\s*(?:>\s*)*(?:[*&]+\s*|const\b\s*)*(\w+)\s*[;=({,)\]]/g) {
                $settingsNames{$1} = 1 unless $1 =~ $keyword;
            }
            # (`auto` given one made.)
            while ($code =~ /(\w+)\s*[={]\s*(?:new\s+|(?:std::)?make_(?:unique|shared)\s*<\s*)(?:$settingsType)\b(?!\s*::)/g) {
                $settingsNames{$1} = 1;
            }
            # A QSettings made (on a path, on none, as a temporary or through a
            # pointer made for it) or derived from.
            my @filePatterns = (@patterns, ["QSettings", qr/\b(?:$settingsType)\s+\w+\s*[({;]|(?<![\w:])(?:$settingsType)\s*[({]|<\s*(?:const\s+)?(?:$settingsType)\s*>\s*[({]|(?<!:):\s*(?:(?:public|protected|private|virtual)\s+)*QSettings\b(?!\s*::)/]);
            my $fileWords = @settingsTypes > 1 ? qr/$words|@{[join "|", map { quotemeta } @settingsTypes]}/ : $words;
            if (%settingsNames) {
                my $names = join "|", map { quotemeta } sort keys %settingsNames;
                push @filePatterns, ["settings write", qr/(?<!\w)(?:$names)\s*(?:\.|->)\s*(?:setValue|remove|clear|sync|beginWriteArray|setArrayIndex)\s*\(/];
            }
            # The names this source gives QDir objects (by value, pointer or
            # reference, an array of them, one a range-for takes, `auto` given
            # one made, and a function it declares handing one back) and a QDir
            # a call hands back (`absoluteDir()`, `getApplicationTempDir()`,
            # `dir()` of a QFileInfo, `QDir::current()`, `QDir::temp()`, ...): their
            # removals and renames act by path.
            my %folderNames;
            while ($code =~ /\bQDir\b(?!\s*::)\s*(?:>\s*)*(?:[*&]+\s*|const\b\s*)*(\w+)\s*(?:[;=({,)\]\[]|:(?!:))/g) {
                $folderNames{$1} = 1 unless $1 =~ $keyword;
            }
            while ($code =~ /(\w+)\s*[={]\s*(?:new\s+|(?:std::)?make_(?:unique|shared)\s*<\s*)?QDir\b(?:\s*::\s*(?:current|home|root|temp)\b)?\s*[({>]/g) {
                $folderNames{$1} = 1 unless $1 =~ $keyword;
            }
            my $folderReceiver = join "|", (map { "(?<![\\w.>:])" . quotemeta($_) . "(?:\\s*\\[[^\\]]*\\]|\\s*\\((?:[^()]|\\([^()]*\\))*\\))?" } sort keys %folderNames),
                "\\b(?!QDir\\b)\\w*Dir\\s*\\((?:[^()]|\\([^()]*\\))*\\)",
                "\\bQDir\\s*::\\s*(?:current|home|root|temp)\\s*\\(\\s*\\)", "(?:\\.|->)\\s*dir\\s*\\(\\s*\\)";
            push @filePatterns, ["path removal", qr/(?:$folderReceiver)\s*(?:\.|->)\s*(?:remove|rename)\s*\(/];

            # Each statement that holds one of the words is matched against
            # every expression.
            my $joinedStarts = lineMap($code);
            my %seen;
            while ($code =~ /$fileWords/g) {
                my $at = $-[0];
                my $from = 1 + max(rindex($code, ";", $at), rindex($code, "{", $at), rindex($code, "}", $at));
                next if $seen{$from}++;
                my @ends = grep { $_ >= 0 } map { index($code, $_, $at) } (";", "{", "}");
                my $statement = substr($code, $from, (@ends ? min(@ends) + 1 : length($code)) - $from);
                for my $p (@filePatterns) {
                    while ($statement =~ /$p->[1]/g) {
                        my $line = lineAt($joinedStarts, $from + $-[0]);
                        $found{$line}{$p->[0]} //= "";
                        ++$uses{$line}{$p->[0]};
                        push @{$calls{$line}{$p->[0]}}, callName($&);
                    }
                }
            }
            if ($kept ne "") {
                nstore([\%mark, \%found, \%uses, \%calls], "$kept.$$");
                rename("$kept.$$", $kept) or die "cannot keep $kept\n";
            }
        }

        for my $line (sort { $a <=> $b } keys %found) {
            my $id = $mark{$line};
            my $shown = $text[$line - 1] // "";
            $shown =~ s/^\s+|\s+$//g;
            my $excusing = 0;
            for my $kind (sort keys %{$found{$line}}) {
                my $forms = $found{$line}{$kind};
                my $what = $kind . ($forms ne "" ? ": can form $forms" : "");
                my $listed = defined $id && $reason{$id} && $reason{$id}{file} eq $file && $reason{$id}{kinds}{$kind};
                if ($listed && ($uses{$line}{$kind} // 0) <= 1) {
                    $excusing = 1;
                    next;
                }
                # Allowed calls of the file, each use counted.
                if (!defined $id) {
                    my @names = @{$calls{$line}{$kind} // []};
                    my @keys = map {
                        my $name = $_;
                        my ($key) = grep { $allowance{$_}{file} eq $file && $allowance{$_}{kind} eq $kind && $allowance{$_}{calls}{$name} } @allowanceOrder;
                        $key;
                    } @names;
                    if (@names && !grep { !defined } @keys) {
                        $allowance{$_}{used}++ for @keys;
                        next;
                    }
                }
                my $why = "";
                if ($listed) {
                    $excusing = 1;
                    $why = " (the line marked \x27$id\x27 holds $uses{$line}{$kind} uses of it; a mark excuses one)";
                } elsif (defined $id) {
                    $why = $reason{$id} ? " (its mark names the reason \x27$id\x27, which excuses " . join(", ", sort keys %{$reason{$id}{kinds}}) . " in $reason{$id}{file} only)"
                                        : " (its mark names the reason \x27$id\x27, which scripts/check-file-door.sh does not list)";
                }
                push @messages, "$file:$line: direct use of a file API ($what) outside the file door: $shown$why";
                $status = 1;
            }
            $reason{$id}{marked}++ if $excusing;
            delete $mark{$line} if $excusing || (defined $id && !$reason{$id});
        }
        for my $line (sort { $a <=> $b } keys %mark) {
            next if $found{$line};
            push @messages, "$file:$line: the file door mark \x27$mark{$line}\x27 excuses nothing on this line; remove it";
            $status = 1;
        }
    }
    for my $id (@reasonOrder) {
        my $r = $reason{$id};
        if ($r->{marked} == 0) {
            push @messages, "$r->{file}: the reason \x27$id\x27 listed for " . join(", ", sort keys %{$r->{kinds}}) . " matches nothing; remove it from scripts/check-file-door.sh";
            $status = 1;
        } elsif ($r->{marked} != $r->{lines}) {
            push @messages, "$r->{file}: the reason \x27$id\x27 excuses $r->{marked} line(s), listed for $r->{lines}; give a new use a reason of its own (or correct the count in scripts/check-file-door.sh)";
            $status = 1;
        }
    }
    for my $key (@allowanceOrder) {
        my $a = $allowance{$key};
        my $what = "the allowance of " . join(" ", sort keys %{$a->{calls}}) . " ($a->{kind})";
        if ($a->{used} == 0) {
            push @messages, "$a->{file}: $what allows nothing any more; remove it from scripts/check-file-door.sh";
            $status = 1;
        } elsif ($a->{used} != $a->{count}) {
            push @messages, "$a->{file}: $what matches $a->{used} use(s), listed for $a->{count}; a new use needs its reason (or correct the number in scripts/check-file-door.sh)";
            $status = 1;
        }
    }
    print "$_\n" for @messages;
    if ($status) {
        print STDERR "check-file-door: read and write files through core/FileDoor.h (see its classes) and walk folder trees through core/FileTree.h, or mark the line with a reason listed in scripts/check-file-door.sh (// file door: <reason>)\n";
    }
    exit $status;
  ' "$(printf '%s\n' "${door_files[@]}")" "$reasons" "$allowed" "$pasted_names" "$words" "${#patterns[@]}" "${patterns[@]}" "${macro_patterns[@]}"

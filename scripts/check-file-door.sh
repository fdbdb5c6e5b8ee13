#!/usr/bin/env bash
# Every file of the product is read and written through the file door of
# core/ (FileDoor.h and the classes beside it), and every folder tree is
# listed, copied and removed through its walk (FileTree.h). This lists
# every direct use of a file API, every tree walk and every listing of a
# folder's entries (the piece a hand-written walk is made of) in the
# product sources outside the door and fails (exit 1, naming file and line)
# on any that is not in the short list of reasons below; an entry of the
# list that matches nothing fails too, so that the list stays as short as
# the code it excuses.
#
#   scripts/check-file-door.sh [root]     (default: this checkout)
#
# Product sources: every top-level folder of the checkout that holds C or
# C++ sources, platform/ included, except the folders below that are not
# product (tests, benchmarks, fuzz targets, scripts, build files, examples,
# build folders). Comments and #include lines are not uses.
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"

not_product='^(tests|bench|fuzz|scripts|cmake|examples|build.*|\..*)$'

# The door itself.
door_files=(
  core/FileDoor.h core/FileDoor.cpp
  core/InputFile.h core/InputFile.cpp
  core/OutputFile.h core/OutputFile.cpp
  core/FileLock.h core/FileLock.cpp
  core/FileDoorQt.h core/FileDoorQt.cpp
  core/FileTree.h core/FileTree.cpp
  core/FileReadDevice.h core/FileReadDevice.cpp
  core/FileSaveDevice.h core/FileSaveDevice.cpp
)

# name|Perl regular expression of a direct use. POSIX calls whose names
# are also common member names (open, link, rename) count written as
# ::name or std::name, as this code writes them, or plainly with an
# O_ flag in the call; a member call (x.open, y->open, Class::open) never.
q='(?<![\w.>:~])'
patterns=(
  "QFile|\bQFile\b(?!::(?:encodeName|decodeName)\b)"
  "QSaveFile|\bQSaveFile\b"
  "QTemporaryFile|\bQTemporaryFile\b"
  "fstream|\b(?:std::)?(?:basic_)?(?:w?[io]?fstream|filebuf)\b"
  "fopen|${q}(?:::|std::)?(?:fopen|fopen64|freopen)\s*\("
  "open|(?<![\w:])(?:::|std::)(?:open|open64|openat|openat2|creat|creat64)\s*\(|${q}(?:open64|openat|openat2|creat|creat64)\s*\(|${q}open\s*\([^;]*\bO_(?:RDONLY|WRONLY|RDWR|CREAT)\b"
  "rename|(?<![\w:])(?:::|std::|std::filesystem::|fs::)(?:rename|renameat|renameat2)\s*\(|${q}(?:renameat|renameat2)\s*\("
  "link|(?<![\w:])(?:::|std::filesystem::|fs::)(?:link|linkat|unlink|unlinkat|remove|create_hard_link)\s*\(|${q}(?:linkat|unlinkat)\s*\("
  "copy_file|\b(?:std::filesystem::|fs::)?copy_file\s*\("
  "FreeImage|\bFreeImage_(?:Load|Save|GetFileType)U?\s*\("
  "libarchive|\barchive_(?:read|write)_open_(?:filename|filename_w|filenames|file|FILE)\b"
  "tree walk|\bQDirIterator::Subdirectories\b|\bQDirListing::IteratorFlag::Recursive\b|(?:\.|->)removeRecursively\s*\(\s*\)|\brecursive_directory_iterator\b|\bremove_all\s*\(|\bcopy_options::recursive\b|${q}(?:::)?(?:nftw|nftw64|ftw|ftw64|fts_open)\s*\("
  "folder listing|\bQDirIterator\b|\bQDirListing\b|\bentry(?:Info)?List\s*\(|\bdirectory_iterator\b|${q}(?:::)?(?:opendir|fdopendir|readdir|readdir64|readdir_r|scandir|scandirat|getdents|getdents64)\s*\(|\bSYS_getdents(?:64)?\b"
  "LZMA SDK|\b(?:File_Open|InFile_Open|InFile_OpenW|OutFile_Open|OutFile_OpenW|CFileInStream|CFileOutStream|CFileSeqInStream|FileInStream_CreateVTable|FileOutStream_CreateVTable|FileSeqInStream_CreateVTable)\b"
)

# file|pattern name|reason: the uses the door cannot take.
reasons='
core/TempFiles.cpp|open|the sweep of ended run folders holds descriptors of folders (O_DIRECTORY, O_NOFOLLOW) to examine them race-free; no file content passes
core/TempFiles.cpp|folder listing|the run folders lying directly in the temporary folder, one level; each is removed through the walk
image/font/FontDatabase.cpp|folder listing|the font files lying directly in each font folder, one level; no folder is entered
mvxdatacontrol/graph/ResourceFileWatch.cpp|folder listing|the names lying directly in a watched resource'"'"'s folder, to see which files appeared; no folder is entered
mvxdatacontrol/io/ExportFolder.cpp|folder listing|whether an export folder without marker holds anything at all; nothing is entered
mvxdatacontrol/resources/UdimTileFiles.cpp|folder listing|the tiles of a tiled set lying directly beside its first tile, one level; no folder is entered
program/StdOutput.cpp|open|a closed standard output is filled with /dev/null, so that no file the run opens later takes descriptor 1 and receives the report; nothing is read or written through it
'

mapfile -t folders < <(cd "$root" && for d in */; do
  d="${d%/}"
  [[ "$d" =~ $not_product ]] && continue
  if [ -n "$(find "$d" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.hxx' -o -name '*.hh' -o -name '*.inl' -o -name '*.ipp' \) -print -quit)" ]; then
    echo "$d"
  fi
done)

declare -A excused=() used=()
while IFS='|' read -r file name reason; do
  [ -n "$file" ] || continue
  excused["$file|$name"]="$reason"
done <<< "$reasons"

found="$(mktemp)"
trap 'rm -f "$found"' EXIT
if [ "${#folders[@]}" -gt 0 ]; then
  # One pass over every file: comments and #include lines dropped, line
  # numbers kept.
  (cd "$root" && find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' -o -name '*.hpp' -o -name '*.cc' -o -name '*.cxx' -o -name '*.hxx' -o -name '*.hh' -o -name '*.inl' -o -name '*.ipp' \) | sort |
    perl -e '
      my (%door, @patterns);
      $door{$_} = 1 for split /\n/, shift @ARGV;
      for (@ARGV) { my ($name, $re) = split /\|/, $_, 2; push @patterns, [$name, qr/$re/] }
      while (my $file = <STDIN>) {
        chomp $file;
        next if $door{$file};
        open(my $in, "<", $file) or die "cannot read $file\n";
        my $comment = 0;
        while (my $text = <$in>) {
          chomp $text;
          my $line = $text;
          if ($comment) { if ($line =~ s{^.*?\*/}{}) { $comment = 0 } else { next } }
          $line =~ s{"(?:[^"\\]|\\.)*"}{""}g;
          $line =~ s{/\*.*?\*/}{}g;
          $comment = 1 if $line =~ s{/\*.*$}{};
          $line =~ s{//.*$}{};
          next if $line =~ /^\s*#\s*include\b/;
          for my $p (@patterns) {
            print "$file|$p->[0]|$.|$text\n" if $line =~ $p->[1];
          }
        }
        close $in;
      }
    ' "$(printf '%s\n' "${door_files[@]}")" "${patterns[@]}") > "$found"
fi

status=0
while IFS='|' read -r file name line text; do
  [ -n "$file" ] || continue
  if [ -n "${excused[$file|$name]:-}" ]; then
    used["$file|$name"]=1
    continue
  fi
  echo "$file:$line: direct use of a file API ($name) outside the file door: $(echo "$text" | sed 's/^[[:space:]]*//')"
  status=1
done < "$found"

for key in "${!excused[@]}"; do
  if [ -z "${used[$key]:-}" ]; then
    echo "${key%%|*}: the reason listed for ${key#*|} matches nothing; remove it from scripts/check-file-door.sh"
    status=1
  fi
done

if [ "$status" -ne 0 ]; then
  echo "check-file-door: read and write files through core/FileDoor.h (see its classes) and walk folder trees through core/FileTree.h, or add a reason to scripts/check-file-door.sh" >&2
fi
exit "$status"

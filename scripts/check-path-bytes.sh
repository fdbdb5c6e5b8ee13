#!/usr/bin/env bash
# Names are bytes: every road that turns a path into bytes or bytes into a
# path goes through the file door's pair (core/FileDoorQt.h encodedPath and
# decodedPath) and the helpers built on it (core/PathNames.h: the process's
# arguments, the working folder, a path resolved, a path kept in a
# std::string; core/UrlUtils.h fileUrl and localFile; core/PathStatus.h).
# Qt's own conversions put U+FFFD or '?' in place of a byte that is not
# UTF-8, so that the program looks for another file, or a message names
# another one (an exception's text, a line written to a stream: messages
# write such a byte "\xFF", PathNames::shown). This lists every use
# of them in the product sources (every top-level folder holding sources,
# platform/ included, but tests, benchmarks, fuzz targets and scripts) and
# fails (exit 1, naming file and line) on any outside the helpers.
#
#   scripts/check-path-bytes.sh [root]     (default: this checkout)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"

not_product='^(tests|bench|fuzz|scripts|cmake|examples|build.*|\..*)$'
# The helpers themselves, which are made of these calls.
helpers='^(core/FileDoorQt\.cpp|core/PathNames\.cpp|core/UrlUtils\.cpp|core/PathStatus\.cpp)$'
# kind|Perl regular expression of a use
patterns=(
  "the process's arguments as Qt decodes them|\bQCoreApplication::arguments\b|\bqApp->arguments\b"
  "the working folder as Qt decodes it|\bQDir::currentPath\b|\bQDir::current\s*\(\s*\)"
  "a path resolved by Qt|\bcanonicalFilePath\s*\(\s*\)|\bcanonicalPath\s*\(\s*\)"
  "a path encoded or decoded by Qt|\bQFile::(?:encodeName|decodeName)\b"
  "a path's existence asked of Qt|\bQFileInfo::exists\s*\("
  "a file URL made or read by Qt|\bQUrl::fromLocalFile\b|(?:\.|->)toLocalFile\s*\(\s*\)"
  "a reason of the file door (which names files by their bytes) decoded by Qt|\bQString::from(?:StdString|Utf8|Local8Bit)\s*\(\s*(?:reason|why|failure|[\w>.-]*failure\s*\(\s*\)|[\w>.-]*errorText\s*\(\s*\))\s*\)"
  "an exception's text decoded by Qt|\bQString::from(?:Utf8|Local8Bit|StdString|Latin1)\s*\(\s*[\w.>-]*\bwhat\s*\(\s*\)"
  "a message put into bytes by Qt for a stream|\bq(?:Utf8)?Printable\s*\(|\bstd::(?:cerr|cout|clog)\s*<<[^;]*\b(?:toStdString|toUtf8|toLocal8Bit)\b"
)

mapfile -t folders < <(for d in */; do
  d="${d%/}"
  [[ "$d" =~ $not_product ]] && continue
  [ -n "$(find "$d" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) -print -quit)" ] && echo "$d"
done)
[ "${#folders[@]}" -gt 0 ] || exit 0

find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) | sort | { grep -Ev "$helpers" || true; } |
  perl -e '
    use strict; use warnings;
    my @patterns = map { my ($k, $r) = split /\|/, $_, 2; [$k, qr/$r/] } @ARGV;
    my $failed = 0;
    while (my $file = <STDIN>) {
        chomp $file;
        open my $in, "<", $file or die "$file: $!";
        my $line = 0;
        my $inComment = 0;
        # A document written and read back in one file is a copy through
        # XML: DataTools::cloneThroughXml carries a name'"'"'s bytes, which a
        # plain writer refuses or a reader loses.
        my ($writes, $reads) = (0, 0);
        my $copies = $file !~ m{^(?:mvxdatacontrol/data/DataTools\.cpp|data/XmlData(?:Reader|Writer)\.cpp)$};
        while (my $text = <$in>) {
            ++$line;
            # Comments and strings are no uses.
            if ($inComment) { next unless $text =~ s/^.*?\*\///; $inComment = 0; }
            $text =~ s/"(?:\\.|[^"\\])*"//g;
            $text =~ s/\/\*.*?\*\///g;
            $inComment = 1 if $text =~ s/\/\*.*$//;
            $text =~ s/\/\/.*$//;
            $writes ||= $line if $text =~ /\bXmlDataWriter\s+\w+\s*[({]/;
            $reads ||= $line if $text =~ /\bXmlDataReader\s+\w+\s*[({]/;
            for my $p (@patterns) {
                if ($text =~ $p->[1]) {
                    print "$file:$line: $p->[0] (use core/PathNames.h, core/UrlUtils.h or core/FileDoorQt.h)\n";
                    $failed = 1;
                }
            }
        }
        if ($copies && $writes && $reads) {
            my $at = $writes > $reads ? $writes : $reads;
            print "$file:$at: a package copied through XML outside DataTools::cloneThroughXml (use it)\n";
            $failed = 1;
        }
    }
    exit $failed;
  ' "${patterns[@]}"

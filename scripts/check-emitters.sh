#!/usr/bin/env bash
# Every emitter of the product, in every layer (a class that declares Qt
# signals - a Q_SIGNALS part or a one-line Q_SIGNAL -, holds a signal
# member - Signal, LazySignal, a plain boost::signals2::signal or an alias
# of one, its name on the same line or the next, also one held by a
# pointer to an alias of a library signal type -, or keeps a list of
# listeners, sinks, observers, delegates, watches, watchers, handlers or
# subscribers that it calls, filled by add/set/register/install/push,
# subscribe or a setOn... setter, or a callback kept by a setter - set...,
# add..., register..., install..., push..., subscribe... - taking a
# std::function, an alias of one that a header declares, or a function
# pointer, a callback handed to its constructor whose name says it is one -
# onWait, changed, a sink, a handler, a callback -, or a list filled by
# connect(...); a class named after an export macro too; in a header or in
# a source file, whose records - Outer::Impl - are named so, and whose calls
# of the setters of others are none) is listed in scripts/emitters.txt, either with the tests that meet
# it against every listener action of the shared table (each test file must
# exist, name the class in its code - not only in a comment; a class
# FooData may be met through Foo, a record Foo::Impl through Foo - and run the table of listener actions,
# tests/support/AnnouncementSlotEdits.h's listenerActions, which must hold
# throwing, announcing again and waiting for another thread), as not yet
# met ("unmet", or "unmet: why"), or, for a class found only by a setter whose
# argument's type is named like a listener, as keeping none
# ("keeps-none: why"), or, for a class whose one callback only its owner
# sets and which that callback cannot reach, so ("owner-only: why"). This
# lists every emitter that is in no line and fails (exit 1, naming file,
# line and class), and fails on a listed class that is no emitter of its
# file any more, so that the list grows with the headers.
#
#   scripts/check-emitters.sh [root]          (default: this checkout)
#   scripts/check-emitters.sh --list [root]   prints "file class kind" of each emitter
#   scripts/check-emitters.sh --points [root] prints each delivery point of
#                                             every class, as the finder does
set -euo pipefail
listOnly=0
pointsOnly=0
case "${1:-}" in
  --list) listOnly=1; shift ;;
  --points) pointsOnly=1; shift ;;
esac
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
list="$root/scripts/emitters.txt"
cd "$root"

layers="app archive colormanagement core data image iray mdldata mdldatacontrol module moduledatacontrol mvxdata mvxdatacontrol platform program scene"
existing=""
for layer in $layers; do
  [ -d "$layer" ] && existing="$existing $layer"
done

findPoints() {
  find $existing \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort | xargs perl "$root/scripts/emitter-delivery-points.pl"
}
# A run given a folder in KESTRUNE_CHECK_CACHE (an absolute path) keeps
# there what it found in the product sources, keyed by their names and
# texts, this check's own text and that of the delivery points' finder, and
# reads it back when all of these are met again (`kept NAME COMMAND...`).
sourcesKey=""
if [ -n "${KESTRUNE_CHECK_CACHE:-}" ]; then
  KESTRUNE_CHECK_SELF="$(md5sum < "${BASH_SOURCE[0]}")"
  export KESTRUNE_CHECK_SELF
  sourcesKey="$( {
    printf '%s\n' "$KESTRUNE_CHECK_SELF"
    md5sum < "$root/scripts/emitter-delivery-points.pl"
    find $existing \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort | xargs md5sum
  } | md5sum | cut -d' ' -f1)"
fi
kept() {
  local name="$1" file
  shift
  if [ -z "$sourcesKey" ]; then
    "$@"
    return
  fi
  file="$KESTRUNE_CHECK_CACHE/emitters-$name-$sourcesKey"
  if [ ! -f "$file" ]; then
    "$@" > "$file.$$" || return
    mv "$file.$$" "$file"
  fi
  cat "$file"
}
if [ "$pointsOnly" = 1 ]; then
  findPoints
  exit 0
fi

# file, line, class and kind (by tabs: a class defined in a source file may
# be nested, Outer::Impl) for the first declaration of each kind in a class
# body (comments dropped; a class is the innermost one whose braces hold
# the line).
findClasses() {
  find $existing \( -name '*.h' -o -name '*.cpp' \) | LC_ALL=C sort | xargs perl -e '
  # The aliases of std::function the headers declare: a setter taking one
  # keeps a callback as one taking std::function does.
  my %aliases;
  for my $file (@ARGV) {
    open my $fh, "<", $file or next;
    local $/;
    my $text = <$fh>;
    $aliases{$1} = 1 while $text =~ /\busing\s+(\w+)\s*=\s*(?:const\s+)?std::function\s*</g;
    $aliases{$1} = 1 while $text =~ /\btypedef\s+std::function\s*<[^;]*>\s*(\w+)\s*;/g;
  }
  my $alias = join "|", sort keys %aliases;
  $alias = "(?!)" if $alias eq "";
  # The aliases of a library signal type (boost::signals2::signal) or of a
  # signal type of ours: a member of one, or held by a pointer, is a signal
  # member (a signal type built on a library signal, as LazySignal is).
  my %signalAliases;
  for my $file (@ARGV) {
    open my $fh, "<", $file or next;
    local $/;
    my $text = <$fh>;
    $signalAliases{$1} = 1
      while $text =~ /\busing\s+(\w+)\s*=\s*(?:typename\s+)?(?:[\w:]*::)?(?:signals2::signal|\w*Signal)\s*</g;
    $signalAliases{$1} = 1
      while $text =~ /\btypedef\s+(?:typename\s+)?(?:[\w:]*::)?(?:signals2::signal|\w*Signal)\s*<[^;]*>\s*(\w+)\s*;/g;
  }
  my $signalAlias = join "|", sort keys %signalAliases;
  $signalAlias = "(?!)" if $signalAlias eq "";
  my $mayDeclare = qr/signal|add|push|set|regist|install|subscri|connect|insert|function|$alias|$signalAlias/i;
  use Digest::MD5 qw(md5_hex);
  my $cacheDir = $ENV{KESTRUNE_CHECK_CACHE} // "";
  for my $file (@ARGV) {
    open my $fh, "<", $file or next;
    # What a file declares depends on its name and text, the aliases and
    # this check alone: kept in KESTRUNE_CHECK_CACHE when it is given.
    my ($kept, $out) = ("", "");
    if ($cacheDir ne "") {
      my $text = do { local $/; <$fh> };
      $kept = "$cacheDir/emitters-declared-" . md5_hex(join "\0", $ENV{KESTRUNE_CHECK_SELF} // "", $^V, $alias, $signalAlias, $file, $text);
      if (open my $in, "<", $kept) { local $/; print <$in>; close $in; next; }
      close $fh;
      open $fh, "<", $file or next;
    }
    my (@stack, %seen, $pending);
    my $depth = 0;
    while (my $line = <$fh>) {
      $line =~ s{//.*}{};
      if ($line =~ /^\s*(?:template\s*<[^>]*>\s*)?(?:class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z][A-Z0-9_]*\s+)?(\w+(?:::\w+)*)(?:<[^;{]*>)?(?:\s+final)?\s*(?::[^;{]*)?(?:\{.*)?$/
          && $line !~ /;\s*$/) {
        $pending = $1;
      }
      my ($kind, $name);
      # A line with none of the words any kind needs declares none.
      if ($line !~ $mayDeclare) {
      } elsif (!@stack && $file =~ /\.h$/ && $line =~ /^\s*[\w:<>*&\s]*?\b(\w*?(?:add|push|set|register|install)\w*(?:Listener|Sink|Observer|Delegate|Handler|Callback))\s*\(/i
          && $line !~ /^\s*(?:return|#)/) {
        ($kind, $name) = ("listeners", $1);
      } elsif (@stack) {
        if ($line =~ /^\s*(Q_SIGNALS|signals)\s*:/ || $line =~ /^\s*Q_SIGNAL\b/) { $kind = "qt-signals"; }
        elsif ($line =~ /^\s*(?:(?:mutable|static|inline|const)\s+)*(?:std::(?:unique|shared)_ptr<\s*)?(?:const\s+)?(?:[\w:]+::)?\w*Signal(?:<[^;]*>)?(?:(?:\s+|\s*[&*]+\s*)(?!operator\b)\w+\s*(?:[;={(]|$)|\s*$)/i
               && $line !~ /^\s*(?:using|typedef|return)\b/) { $kind = "signal"; }
        elsif ($line =~ /^\s*(?:(?:mutable|static|inline|const)\s+)*(?:std::(?:unique|shared)_ptr<\s*)?(?:[\w:]+::)?\w*Signal</i
               && $line !~ /;/ && ($line =~ tr/<//) > ($line =~ tr/>//)) { $kind = "signal"; }
        elsif ($line =~ /^\s*(?:(?:mutable|static|inline|const)\s+)*(?:std::(?:unique|shared)_ptr<\s*)?(?:const\s+)?(?:typename\s+)?(?:[\w:]+::)?(?:$signalAlias)\s*>?\s*[&*]*\s*(?!operator\b)\w+\s*(?:[;={]|$)/
               && $line !~ /^\s*(?:using|typedef|return)\b/) { $kind = "signal"; }
        elsif ($line =~ /\b(?:add|push|set|register|install)\w*(?:Listener|Sink|Observer|Delegate|Watcher|Watch|Handler|Callback|Subscriber|Provider)s?\s*\(/i
               || $line =~ /\b(?:subscribe\w*|setOn[A-Z]\w*)\s*\(/
               || $line =~ /\b(?:on|set|add|push|register|install)[A-Z]\w*\s*\(\s*(?:const\s+)?std::function\b/
               || $line =~ /\b(?:(?:set|add|push|register|install|subscribe)[A-Z]\w*|connect)\s*\((?:[^;{()]*,)?\s*(?:const\s+)?(?:std::function\b|(?:\w+::)*(?:$alias)\b\s*[&*]?\s*\w*\s*[,)=])/
               || ($line =~ /^\s*(?:explicit\s+)?(\w+)\s*\((?:[^;{()]*,)?\s*(?:const\s+)?(?:std::function\s*<(?:[^<>]|<[^<>]*>)*>|(?:\w+::)*(?:$alias)\b)\s*[&*]?\s*(\w*)\s*[,)=]/
                   && $1 eq ($stack[-1][0] =~ s/.*:://r)
                   && "$2 $line" =~ /^(?:on[A-Z]\w*|\w*(?:[Cc]hanged|[Cc]allback|[Ll]istener|[Ss]ink|[Hh]andler|[Oo]bserver|[Nn]otif\w*)) |\b(?:Callback|Sink|Listener|Handler|Observer)\s+\w+\s*[,)=]/)
               || $line =~ /\b(?:set|add|push|register|install|subscribe)[A-Z]\w*\s*\(\s*[\w:<>\s]+\(\s*\*\s*\w*\s*\)\s*\(/
               || $line =~ /\b(?:add|push|set|register|install|insert)\w*\s*\([^)]*\b\w*(?:Listener|Sink|Observer|Delegate|Handler|Provider)\b/
               || $line =~ /\bstatic\s+\w+\s+Register\s*\(/) { $kind = "listeners"; }
      }
      # A source file calls the setters of others (`source->addListener(this)`):
      # only what it declares counts.
      undef $kind if $kind && $kind eq "listeners" && $file =~ /\.cpp$/
        && $line =~ /(?:\.|->)\s*(?:\w*(?:add|push|set|register|install|insert|subscribe|connect)\w*)\s*\(/i;
      if ($kind) {
        my $class = defined $name ? $name : $stack[-1][0];
        $out .= "$file\t$.\t$class\t$kind\n", print "$file\t$.\t$class\t$kind\n" unless $seen{"$class $kind"}++;
      }
      for my $ch ($line =~ /[{};]/g) {
        if ($ch eq "{") { $depth++; if (defined $pending) { push @stack, [$pending, $depth]; undef $pending; } }
        elsif ($ch eq "}") { pop @stack if @stack && $stack[-1][1] == $depth; $depth--; }
        elsif ($ch eq ";") { undef $pending; }
      }
    }
    if ($kept ne "") {
      open my $keep, ">", "$kept.$$" or die "cannot keep $kept\n";
      print $keep $out;
      close $keep or die "cannot keep $kept\n";
      rename "$kept.$$", $kept or die "cannot keep $kept\n";
    }
  }'
}
found="$(kept classes findClasses)"

if [ "$listOnly" = 1 ]; then
  awk -F'\t' '{print $1, $3, $4}' <<< "$found"
  exit 0
fi

# A test meets an emitter when it runs it in a table against every listener
# action: its code - comments dropped - names the class and runs the
# shared table of listener actions (tests/support/AnnouncementSlotEdits.h's
# listenerActions, which a table over EmitterRowSlotEdits.h's rows and the
# listener actions of ListenerSlotEdits.h run), or a shared table of slot
# edits of tests/support (or a layer's own, tests/<layer>/*SlotEdits.h)
# whose function is named ...ListenerActions and adds the actions every
# table shares (withListenerActions: throwing, announcing again, waiting
# for another thread). A table of slot edits without them does not.
actionsFile="tests/support/AnnouncementSlotEdits.h"
status=0
for action in '"throws"' '"emits again"' '"waits for another thread"' '"drops the emitter"' '"closes its owner"'; do
  if [ -f "$actionsFile" ] && ! grep -qF -- "$action" "$actionsFile"; then
    echo "$actionsFile: the shared listener actions lack $action"
    status=1
  fi
done
# file:name:full of each table function of the shared slot-edit tables
# (full: its body adds the shared actions).
sharedTables="$(find tests -name '*SlotEdits.h' 2>/dev/null | LC_ALL=C sort | xargs -r perl -0777 -ne '
  my $file = $ARGV;
  while (/inline\s+const\s+std::vector<[\w:]*Edit>&\s+(\w+ListenerActions)\s*\(\s*\)\s*\{(.*?)\n\}/gs) {
    my ($name, $body) = ($1, $2);
    print "$file:$name:", ($body =~ /\bwithListenerActions\s*\(/ ? "full" : "lacking"), "\n";
  }')"
fullTables='KESTRUNE_LISTENER_ACTION_TABLE[[:space:]]*\(|\blistenerActions[[:space:]]*\(|\beveryListenerAction[[:space:]]*\('
while IFS=: read -r tableFile tableName fullness; do
  [ -n "$tableFile" ] || continue
  if [ "$fullness" = full ]; then
    fullTables="$fullTables|\\b$tableName[[:space:]]*\\("
  else
    echo "$tableFile: $tableName lacks the actions every table shares (withListenerActions)"
    status=1
  fi
done <<< "$sharedTables"
# A test file's code, its comments dropped, into $code (read once per
# file: most test files meet several emitters). The tests the lists name
# are read at once, by one program.
declare -A codeOfFile
stripComments='
  for my $file (@ARGV) {
    open my $fh, "<", $file or next;
    local $/;
    my $text = <$fh>;
    $text =~ s{/\*.*?\*/}{}gs;
    $text =~ s{//[^\n]*}{}g;
    $text =~ s/\n+\z//;
    print "$file\0$text\0";
  }'
codeOf() {
  if [ -z "${codeOfFile[$1]+read}" ]; then
    codeOfFile[$1]="$(perl -0777 -pe 's{/\*.*?\*/}{}gs; s{//[^\n]*}{}g' "$1")"
  fi
  code="${codeOfFile[$1]}"
}
while IFS= read -r -d '' file && IFS= read -r -d '' text; do
  codeOfFile[$file]="$text"
done < <(
  {
    awk '!/^#/ && NF > 2 && $3 !~ /^(unmet|keeps-none|owner-only)/ { for (i = 3; i <= NF; ++i) print $i }' "$list"
    [ -f "$root/scripts/delivery-points.txt" ] && awk '!/^#/ && NF > 2 && $2 !~ /^unmet/ { print $2 }' "$root/scripts/delivery-points.txt"
  } | LC_ALL=C sort -u | while read -r test; do [ -f "$test" ] && printf '%s\0' "$test"; done | xargs -0r perl -e "$stripComments"
)
# Whether a test file's code names a class (a class FooData may be met
# through Foo, a record Foo::Impl through Foo) and runs a full table,
# asked once per file and class.
declare -A fullTest namesClass
runsEveryAction() {
  local test="$1" class="$2"
  codeOf "$test"
  if [ -z "${fullTest[$test]+asked}" ]; then
    fullTest[$test]=0
    [[ "$code" =~ $fullTables ]] && fullTest[$test]=1
  fi
  [ "${fullTest[$test]}" = 1 ] || return 1
  if [ -z "${namesClass["$test $class"]+asked}" ]; then
    namesClass["$test $class"]=0
    local word="(^|[^[:alnum:]_])($class|${class%Data}|${class%%::*})([^[:alnum:]_]|\$)"
    [[ "$code" =~ $word ]] && namesClass["$test $class"]=1
  fi
  [ "${namesClass["$test $class"]}" = 1 ]
}
# The emitters each line of the list names ("file class", looked up in
# one table rather than by a search of the list per emitter), and the
# emitters found, with whether one has signals.
declare -A listed foundEmitter foundSignals
while IFS= read -r entry; do
  [[ "$entry" =~ ^([^ ]+)\ ([^ ]+)(\ |$) ]] && listed["${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"]=1
done < "$list"
while IFS=$'\t' read -r file line class kind; do
  [ -n "$file" ] || continue
  foundEmitter["$file:$class"]=1
  [ "$kind" = listeners ] || foundSignals["$file:$class"]=1
done <<< "$found"
while IFS=$'\t' read -r file line class kind; do
  [ -n "$file" ] || continue
  if [ -z "${listed["$file $class"]+listed}" ]; then
    echo "$file:$line: emitter '$class' ($kind) is in no line of scripts/emitters.txt"
    status=1
  fi
done <<< "$found"

while read -r file class rest; do
  case "$file" in ''|'#'*) continue ;; esac
  if [ -z "${foundEmitter["$file:$class"]+found}" ]; then
    echo "scripts/emitters.txt: $file has no emitter '$class' any more"
    status=1
  fi
  if [ -z "$rest" ]; then
    echo "scripts/emitters.txt: $file $class names no test and is not marked unmet"
    status=1
    continue
  fi
  case "$rest" in unmet|unmet:*) continue ;; esac
  # A class the search finds only by a setter whose argument's type is
  # named like a listener, and that keeps none, is marked so with why; one
  # whose one callback only its owner sets, and which that callback cannot
  # reach, is marked "owner-only: why". Neither can hold a signal.
  case "$rest" in
    keeps-none:*|owner-only:*)
      mark="${rest%%:*}"
      if [ -z "$(sed "s/^$mark: *//" <<< "$rest")" ]; then
        echo "scripts/emitters.txt: $file $class: $mark says no why"
        status=1
      fi
      if [ -n "${foundSignals["$file:$class"]+found}" ]; then
        echo "scripts/emitters.txt: $file $class has signals, so it is no $mark"
        status=1
      fi
      continue ;;
  esac
  for test in $rest; do
    if [ ! -f "$test" ]; then
      echo "scripts/emitters.txt: $file $class: no test file $test"
      status=1
    else
      if ! runsEveryAction "$test" "$class"; then
        echo "scripts/emitters.txt: $file $class: $test does not run it against every listener action"
        status=1
      fi
    fi
  done
done < "$list"

# Each delivery point of a met emitter (scripts/emitter-delivery-points.pl:
# each function through which it calls its listeners; a record Foo::Data
# or FooData counts for Foo) is met by a row of a table of listener
# actions - a line of scripts/delivery-points.txt names the point, the test
# and the row ("Class::function test row name"), the test's code holds the
# row's name as a string, names the class and runs a full table - or is
# listed unmet with why ("Class::function unmet: why"). An emitter listed
# unmet, keeping none or owner-only has no points to meet; a listed point
# that is no point any more fails.
pointsList="$root/scripts/delivery-points.txt"
declare -A metEmitter pointListed
while read -r file class rest; do
  case "$file" in ''|'#'*) continue ;; esac
  case "$rest" in ''|unmet|unmet:*|keeps-none:*|owner-only:*) continue ;; esac
  metEmitter["$class"]="$rest"
done < "$list"
points="$(kept points findPoints)"
declare -A foundPoint
while IFS=$'\t' read -r file line class function how; do
  [ -n "$file" ] || continue
  foundPoint["$class::$function"]=1
done <<< "$points"
if [ -f "$pointsList" ]; then
  while read -r point rest; do
    case "$point" in ''|'#'*) continue ;; esac
    pointListed["$point"]=1
    if [ -z "${foundPoint["$point"]+found}" ]; then
      echo "scripts/delivery-points.txt: $point is no delivery point any more"
      status=1
    fi
    case "$rest" in
      unmet:*)
        why="${rest#unmet:}"
        [ -n "${why// /}" ] || { echo "scripts/delivery-points.txt: $point: unmet says no why"; status=1; }
        continue ;;
    esac
    test="${rest%% *}"
    row="${rest#* }"
    if [ -z "$rest" ] || [ "$test" = "$rest" ]; then
      echo "scripts/delivery-points.txt: $point names no test and row, and is not marked unmet with why"
      status=1
      continue
    fi
    if [ ! -f "$test" ]; then
      echo "scripts/delivery-points.txt: $point: no test file $test"
      status=1
      continue
    fi
    codeOf "$test"
    class="${point%::*}"
    if [[ "$code" != *"\"$row\""* ]]; then
      echo "scripts/delivery-points.txt: $point: $test has no row \"$row\""
      status=1
    elif ! runsEveryAction "$test" "$class"; then
      echo "scripts/delivery-points.txt: $point: $test does not run it against every listener action"
      status=1
    fi
  done < "$pointsList"
fi
while IFS=$'\t' read -r file line class function how; do
  [ -n "$file" ] || continue
  outer="${class%%::*}"
  emitter=""
  for candidate in "$class" "$outer" "${outer%Data}"; do
    if [ -n "${metEmitter["$candidate"]+met}" ]; then
      emitter="$candidate"
      break
    fi
  done
  [ -n "$emitter" ] || continue
  if [ -z "${pointListed["$class::$function"]+listed}" ]; then
    echo "$file:$line: delivery point '$class::$function' ($how) of the met emitter '$emitter' is in no line of scripts/delivery-points.txt"
    status=1
  fi
done <<< "$points"
exit $status

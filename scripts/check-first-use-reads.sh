#!/usr/bin/env bash
# Every public read of every shared object is run on several threads at
# once, from the first use: each is a row of its layer's table of first uses
# (tests/<layer>/.../FirstUseReadsTest.cpp, a row named "Class::member", see
# tests/support/FirstUseReads.h). This lists the shared classes of the
# product's headers and their public reads, and fails (exit 1, naming
# header, class and member) on each read that no row of its layer's tables
# calls (the renderer SDK stand-in's, platform/rsdk/, are in the renderer
# layer's tables, beside the tests of its contract). A row meets a member
# when its body (up to the next row, with the functions of the file that it
# calls) calls it: `member(`, an operator by its sign, a conversion by a
# cast; its name alone meets nothing. A call on an object whose declared
# type is another class of the headers (or through that class's name)
# meets nothing; one on the class, an alias of it (`using C = Class;`), a
# base or a derived class, or an object of a type the text does not tell,
# does. Overloads are reads of their own, told apart by the parameter types
# the header writes: a call meets the overloads its count of arguments
# allows, and of these the ones its arguments' kinds (a number, a string
# literal, a std::string, a declared variable) fit best. A row's name may
# carry a note in parentheses ("Class::member (by index)"). Each table runs its rows through the
# one runner, expectFirstReadsAgree (four threads), draws pairs of reads
# asked together on one fresh object (firstUseTable, firstUsePairs), and
# starts no threads of its own.
#
#   scripts/check-first-use-reads.sh [root]      (default: this checkout)
#   scripts/check-first-use-reads.sh --list [root]
#                                       prints "layer header class member"
#                                       for every member looked for
#
# A class is shared, an object several threads may read at once, when:
#   - its name says it is a service or a registry that any part of the
#     program reaches: it ends in Mgr, Manager, Registry, Cache, Dispatcher,
#     Accessor or Table, or it is a definition, a module, a scene, a surface
#     or a transform (the name ends in Definition, Module, Scene, Surface or
#     Transform);
#   - its header says it is read on several threads (it speaks of
#     "several", "multiple", "many", "two", "four" or "other threads", of
#     "any thread", "threads at once", of being "thread-safe" or "thread
#     safe", of what runs "concurrently" or "in parallel");
#   - it is a process-wide object: a static `instance()`, or another static
#     member without parameters answering a reference that is not const
#     (`static Arrivals& compGraphs()`); or the class of ours that a static
#     member or a free function without parameters answers by a reference
#     or a pointer (`Settings& settings()`, `static const Names& names()`,
#     `IControl* control()`: a value built on demand that every caller
#     reads), unless its name says it makes one anew (create, make);
#   - or scripts/first-use-reads.txt names it `shared`, with the reason
#     (a class the Parts call safe on several threads that no rule finds).
# The reads of a shared class are its public const members, operators
# included ("operator==", "operator[]", "operator bool"), and those it
# inherits from its public bases; of one whose
# header says it is read on several threads, also its public members that
# are not const (a read may fill what it caches on first use), unless the
# name says a change: set, add, remove, clear, insert, append, load, save,
# start, stop and the like (the list `writes` below).
# Private records (`X::Impl`, `X::Data`, `X::Private`) and classes nested in
# a class's private part are no shared classes. scripts/first-use-reads.txt
# also keeps a class out (`alone`, with the reason: an object of one thread
# at a time, as its header or its Part says), keeps out one member of a
# shared class (`alone Class::member`), keeps out a member that is not
# const which the rules take for a read and which is none (`write
# Class::member`, with what it does), and adds an operation that is not
# const which the header calls safe on several threads where the rules do
# not take it (`read Class::member`). An entry of the list that names no class or member of
# the headers, or gives no reason, fails too, so that the list stays what
# the headers hold.
set -euo pipefail
list_only=0
if [ "${1:-}" = "--list" ]; then
  list_only=1
  shift
fi
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
# A run given a folder in KESTRUNE_CHECK_CACHE (an absolute path) keeps
# there what it read in each header, keyed by the header's name and text
# and this check's own text, and reads it back for a header met again.
if [ -n "${KESTRUNE_CHECK_CACHE:-}" ]; then
  KESTRUNE_CHECK_SELF="$(md5sum < "${BASH_SOURCE[0]}")"
  export KESTRUNE_CHECK_SELF
fi
cd "$root"
layers="core data mvxdata mvxdatacontrol module moduledatacontrol mdldata mdldatacontrol iray scene image
colormanagement archive platform"

# "header<TAB>class<TAB>kind<TAB>member" lines: kind "const" for a public
# const member function, "instance" for a class with a static instance(),
# "class" once per public class, "threads" for each class of a header that
# speaks of threads.
parse() {
  perl -e '
use strict; use warnings;
# The parameter types of a declaration as written, without the names and
# the default values ("std::size_t, Data::SPtr&"; a defaulted one ends in
# "="): what tells its overloads apart.
sub signature {
  my ($params) = @_;
  return "" unless defined $params;
  my @types;
  my ($depth, $part) = (0, "");
  for my $ch (split //, $params . ",") {
    if ($ch eq "," && $depth == 0) { push @types, $part; $part = ""; next; }
    $depth++ if $ch =~ /[<(\[{]/; $depth-- if $ch =~ /[>)\]}]/;
    $part .= $ch;
  }
  my @out;
  for my $type (@types) {
    my $default = $type =~ s/=.*//s ? "=" : "";
    $type =~ s/\s+/ /g; $type =~ s/^ | $//g;
    next if $type eq "" || $type eq "void";
    # The parameter name: the last word, after a type of one word or more.
    $type =~ s/(?<=[\w>&*\]])\s*\b[A-Za-z_]\w*$// if $type =~ /[\s&*>]\s*[A-Za-z_]\w*$/ && $type !~ /^(?:(?:const|unsigned|signed|long|short|int|char|double)\s+)*(?:unsigned|signed|long|short|int|char|double)$/;
    $type =~ s/\s+(?=[&*])//g; $type =~ s/\s+$//;
    push @out, $type . $default;
  }
  return @out ? join(", ", @out) : "void";
}
use Digest::MD5 qw(md5_hex);
my $cacheDir = $ENV{KESTRUNE_CHECK_CACHE} // "";
for my $file (@ARGV) {
  open my $fh, "<", $file or next; local $/; my $text = <$fh>; close $fh;
  my $kept = $cacheDir ? "$cacheDir/" . md5_hex(join "\0", $ENV{KESTRUNE_CHECK_SELF} // "", $^V, $file, $text) : "";
  if ($kept ne "" && open(my $in, "<", $kept)) { print <$in>; close $in; next; }
  my $out = "";
  my $threads = $text =~ /(?:several|multiple|many|two|four|other)\s+threads|any\s+thread|threads\s+at\s+once|thread[-\s]safe|concurrent|in\s+parallel/i;
  # Comments, strings and preprocessor lines are no declarations.
  $text =~ s{("(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])+\x27)|//[^\n]*|/\*.*?\*/}{defined $1 ? ($1 =~ /^"/ ? "\"\"" : "0") : ""}gse;
  $text =~ s{^[ \t]*#[^\n]*(?:\\\n[^\n]*)*}{}mg;
  my @stack; my $depth = 0; my $stmt = "";
  my %seen;
  my $emit = sub { my ($class, $kind, $member, $params) = @_; my $line = "$file\t$class\t$kind\t$member\t" . signature($params) . "\n"; $out .= $line, print $line unless $seen{$line}++; };
  my $member = sub {
    my ($top, $text) = @_;
    while ($text =~ s/^.*?\b(public|private|protected|Q_SIGNALS|signals)\s*(?:Q_SLOTS|slots)?\s*:(?!:)//s) { $top->{access} = $1; }
    return unless $top->{access} eq "public" && !$top->{hidden};
    return if $text =~ /\b(friend|using|typedef)\b/;
    $text =~ s/\s+/ /g;
    # A process-wide object: a static instance(), or a static accessor
    # without parameters answering a reference that is not const.
    if ($text =~ /\bstatic\b[^;(]*\binstance\s*\(\s*\)/
        || ($text =~ /\bstatic\b([^;(]*)&\s*([A-Za-z_]\w*)\s*\(\s*\)/ && $1 !~ /\bconst\b/)) {
      $emit->($top->{name}, "instance", "instance");
    }
    # A static accessor without parameters answering a const reference
    # or a pointer: the class it answers (a member built on demand, read
    # by every caller) is a process-wide object, if it is one of ours.
    if ($text =~ /\bstatic\b([^;(]*?)([A-Za-z_]\w*)\s*(?:<[^;()]*>)?\s*(?:const\s*)?([&*])\s*([A-Za-z_]\w*)\s*\(\s*\)/
        ) {
      my ($lead, $type, $by, $accessor) = ($1, $2, $3, $4);
      $emit->($type, "answered", $accessor) if $by eq "*" || $lead =~ /\bconst\b/;
    }
    if ($text =~ /\boperator\b\s*(.*?)\s*\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)\s*const\b/s) {
      # A const operator: "operator==", "operator[]", "operator bool".
      my $op = $1; $op =~ s/\s+/ /g; $op =~ s/^\s+|\s+$//g;
      my $name = $op =~ /^\w/ ? "operator $op" : "operator$op";
      $name =~ s/ (?=[&*])//g;
      $emit->($top->{name}, "const", $name) unless $text =~ /\bstatic\b/;
    } elsif ($text =~ /(~?\b[A-Za-z_]\w*)\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)\s*const\b/) {
      my ($name, $params) = ($1, $2);
      $emit->($top->{name}, "const", $name, $params) unless $name =~ /^~/;
    } elsif ($text !~ /\b(static|operator)\b/ && $text !~ /=\s*(delete|default)\s*$/
             && $text =~ /(?:^|[\s&*>:])(~?[A-Za-z_]\w*)\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)\s*(?:noexcept\b|override\b|final\b|&|\s)*(?:=\s*0\s*)?$/) {
      # A public member that is not const: a read too when the header of its
      # class says its reads run on several threads (a read may fill what
      # it caches), unless the list keeps it out as a write.
      my ($name, $params) = ($1, $2);
      my $simple = $top->{name}; $simple =~ s/.*:://;
      my $head = $text; $head =~ s/\(.*//s;
      unless ($name =~ /^~/ || $head =~ /=/ || $head =~ /(?:^|\s)~?\Q$simple\E\s*$/ || $name =~ /^Q_[A-Z_]+$/) {
        $emit->($top->{name}, "nonconst", $name, $params);
        # One answering a const reference or pointer hands out a view of
        # what it keeps (often built on demand): a read of any shared class.
        $emit->($top->{name}, "view", $name, $params) if $head =~ /\bconst\b[^()]*[&*]\s*(?:[A-Za-z_]\w*::)*\Q$name\E\s*$/;
      }
    }
  };
  # A free function without parameters answering a class by a reference
  # or a pointer (declared, or defined inline): a process-wide object.
  my $free = sub {
    my ($stmt) = @_;
    if ($stmt =~ /^\s*(?:inline\s+|static\s+|extern\s+|[A-Z_]+_EXPORT\s+)*(?:const\s+)?(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*(?:const\s*)?[&*]\s*([A-Za-z_]\w*)\s*\(\s*\)\s*(?:noexcept\s*)?$/) {
      $emit->($1, "global", $2);
    }
  };
  while ($text =~ /\G(.*?)([{};])/gcs) {
    my ($before, $ch) = ($1, $2);
    $stmt .= $before;
    my $top = @stack ? $stack[-1] : undef;
    my $inClass = $top && $top->{depth} == $depth;
    if ($ch eq "{") {
      if ($stmt !~ /\benum\b/ && $stmt =~ /\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)\s*(?:final\s*)?(?::(?!:)[^{;]*)?$/s) {
        my ($kind, $name) = ($1, $2);
        if ($inClass) { $member->($top, $stmt); }
        my $hidden = ($inClass && ($top->{access} ne "public" || $top->{hidden})) ? 1 : 0;
        $name = "$top->{name}::$name" if $inClass;
        $hidden = 1 if $name =~ /::(Impl|Data|Private)$/ || $name =~ /Impl$/;
        push @stack, {name => $name, access => ($kind eq "struct" ? "public" : "private"), depth => $depth + 1, hidden => $hidden};
        if (!$hidden) {
          $emit->($name, "class", ""); $emit->($name, "threads", "") if $threads;
          # Its public bases: their public reads are its reads too.
          if ($stmt =~ /\b(?:class|struct)\s+[^:{;]*?(?:final\s*)?:(?!:)([^{;]*)$/s) {
            my $bases = $1; $bases =~ s/<(?:[^<>]|<[^<>]*>)*>//g;
            for my $base (split /,/, $bases) {
              my $public = $base =~ /\bpublic\b/ || ($kind eq "struct" && $base !~ /\b(private|protected)\b/);
              $base =~ s/\b(public|private|protected|virtual)\b//g; $base =~ s/\s+//g;
              $emit->($name, "base", $base) if $public && $base =~ /^[A-Za-z_][\w:]*$/;
            }
          }
        }
        $depth++; $stmt = ""; next;
      }
      if (!$inClass) { $free->($stmt); }
      if ($inClass) {
        # A member defined in the class: its body is skipped whole.
        $member->($top, $stmt);
        my $open = 1;
        while ($open > 0 && $text =~ /\G[^{}]*([{}])/gc) { $open += ($1 eq "{") ? 1 : -1; }
        $stmt = ""; next;
      }
      $depth++; $stmt = ""; next;
    }
    if ($ch eq "}") {
      pop @stack if @stack && $stack[-1]{depth} == $depth;
      $depth--; $stmt = ""; next;
    }
    if ($inClass) { $member->($top, $stmt); }
    else { $free->($stmt); }
    $stmt = "";
  }
  if ($kept ne "") {
    open my $keep, ">", "$kept.$$" or die "cannot keep $kept\n";
    print $keep $out;
    close $keep or die "cannot keep $kept\n";
    rename "$kept.$$", $kept or die "cannot keep $kept\n";
  }
}' "$@"
}

# Kept in memory, not in a temporary folder: a reader that stops early (a
# pipe into `head`) ends the script with nothing left behind.
declarations="$(for layer in $layers; do find "$layer" -name '*.h' | sort; done | tr '\n' '\0' \
  | xargs -0 bash -c "$(declare -f parse); parse \"\$@\"" _)"

list="$root/scripts/first-use-reads.txt"
status=0
# The members looked for: layer, header, class, member.
wanted="$(perl -e '
use strict; use warnings;
my ($listFile, $declFile) = @ARGV;
my $where = "scripts/first-use-reads.txt";
my (%shared, %alone, %read, %write, @entries);
open my $lf, "<", $listFile or die "no $listFile\n";
while (my $line = <$lf>) {
  chomp $line; next if $line =~ /^\s*(#|$)/;
  my ($kind, $name, $reason) = $line =~ /^(shared|alone|read|write)\s+([a-z]+:[A-Za-z_][\w:]*)\s*(.*)$/;
  if (!defined $kind) { print "BAD\t$where: \"$line\": an entry is shared, alone, read or write, then layer:Class or layer:Class::member, then the reason\n"; next; }
  print "BAD\t$where: $kind $name gives no reason\n" if $reason eq "";
  push @entries, [$kind, $name];
  if ($kind eq "shared") { $shared{$name} = 1; }
  elsif ($kind eq "alone") { $alone{$name} = 1; }
  elsif ($kind eq "write") { $write{$name} = 1; }
  else { $read{$name} = 1; }
}
# Classes as "layer:Class".
my (%classes, %members, %nonconst, %view, %header, %why, %spoken, @answered, %bases, %signatures);
# The names of members that change their object (the first letter of either
# case, as USD names its members): a member that is not const
# and named so is a write, no read.
my $writes = qr/^(?i:set|add|remove|clear|insert|append|push|pop|take|register|unregister|load|save|import|start|stop|initialize|release|reset|begin|end|finish|create|advance|override|copy|watch|lock|share|make|drop|erase|put|write|emit|notify|connect|disconnect|subscribe|unsubscribe|apply|update|mark|enable|disable|store|cancel|request)(?![a-z])/;
open my $df, "<", $declFile or die "no $declFile\n";
while (my $line = <$df>) {
  chomp $line;
  my ($file, $class, $kind, $member, $signature) = split /\t/, $line, -1;
  next unless defined $kind;
  my ($layer) = $file =~ m{^([^/]+)/};
  my $key = "$layer:$class";
  $signatures{$key}{$member}{$signature} = 1 if $kind =~ /^(?:const|nonconst)$/;
  if ($kind eq "global" || $kind eq "answered") { push @answered, [$layer, $class, $member]; next; }
  if ($kind eq "base") { push @{$bases{$key}}, $member; next; }
  $classes{$key} = 1; $header{$key} //= $file;
  if ($kind eq "const") { $members{$key}{$member} = 1; }
  elsif ($kind eq "nonconst") { $nonconst{$key}{$member} = 1; }
  elsif ($kind eq "view") { $view{$key}{$member} = 1; }
  elsif ($kind eq "instance") { $why{$key} = 1; }
  elsif ($kind eq "threads") { $why{$key} = 1; $spoken{$key} = 1; }
  elsif ($kind eq "class") {
    my $simple = $class; $simple =~ s/.*:://;
    $why{$key} = 1 if $simple =~ /(Mgr|Manager|Registry|Cache|Dispatcher|Accessor|Table|Definition|Module|Scene|Surface|Transform)$/;
  }
}
# The classes of the headers by their simple names, those of a layer
# first: a name in a header is one of its own layer, else the one class
# of that name of all layers.
my %bySimple;
for my $key (keys %classes) { my ($l, $c) = $key =~ /^([^:]+):(.*)$/; (my $simple = $c) =~ s/.*:://; push @{$bySimple{$simple}}, $key; }
my $resolve = sub {
  my ($layer, $name) = @_;
  $name =~ s/^.*:://;
  my @all = @{$bySimple{$name} // []};
  my @own = grep { /^\Q$layer\E:/ } @all;
  return @own == 1 ? $own[0] : (@own == 0 && @all == 1 ? $all[0] : (@own ? (sort @own)[0] : undef));
};
# A class a static accessor or a free function without parameters answers
# (by a reference or a pointer, unless its name says it makes one anew) is
# process-wide.
for my $answer (@answered) {
  my ($layer, $class, $accessor) = @$answer;
  next if $accessor =~ $writes;
  my $key = $resolve->($layer, $class);
  $why{$key} = 1 if defined $key;
}
# The reads a class inherits from its public bases, as its own.
my %inherited;
my $inherit;
$inherit = sub {
  my ($key, $seen) = @_;
  my ($layer) = $key =~ /^([^:]+):/;
  my (%const, %other);
  for my $base (@{$bases{$key} // []}) {
    my $baseKey = $resolve->($layer, $base);
    next if !defined $baseKey || $seen->{$baseKey}++;
    $const{$_} = 1 for keys %{$members{$baseKey} // {}};
    for my $m (keys %{$signatures{$baseKey} // {}}) { $signatures{$key}{$m}{$_} //= 1 for keys %{$signatures{$baseKey}{$m}}; }
    $other{$_} = 1 for keys %{$nonconst{$baseKey} // {}};
    my ($c, $o) = $inherit->($baseKey, $seen);
    $const{$_} = 1 for keys %$c; $other{$_} = 1 for keys %$o;
  }
  return (\%const, \%other);
};
for my $key (keys %classes) {
  my ($c, $o) = $inherit->($key, {$key => 1});
  for my $m (keys %$c) { $members{$key}{$m} = 1 unless exists $nonconst{$key}{$m}; }
  for my $m (keys %$o) { $nonconst{$key}{$m} = 1 unless exists $members{$key}{$m}; }
}
# The public bases of each class, by their simple names: a row
# call on an object declared as a base of its class (or as a class derived
# from it) meets the member.
for my $key (sort keys %bases) {
  my ($layer) = $key =~ /^([^:]+):/;
  (my $simple = $key) =~ s/.*://;
  my %seen = ($key => 1); my @todo = ($key); my @names;
  while (my $at = shift @todo) {
    for my $base (@{$bases{$at} // []}) {
      my $baseKey = $resolve->($layer, $base);
      next if !defined $baseKey || $seen{$baseKey}++;
      (my $name = $baseKey) =~ s/.*://; push @names, $name; push @todo, $baseKey;
    }
  }
  print "BASES\t$simple\t@names\n" if @names;
}
# Entries naming nothing the headers hold.
for my $entry (@entries) {
  my ($kind, $name) = @$entry;
  if ($classes{$name}) {
    print "BAD\t$where: $kind $name names a class, not a member\n" if $kind eq "read" || $kind eq "write";
    print "BAD\t$where: alone $name is no shared class by the rules: no entry is needed\n" if $kind eq "alone" && !$why{$name} && !$shared{$name};
    print "BAD\t$where: shared $name is a shared class by the rules already\n" if $kind eq "shared" && $why{$name};
    next;
  }
  my ($class, $member) = $name =~ /^(.*)::([^:]+)$/;
  if (defined $class && $classes{$class} && $kind ne "shared") {
    my $declared = exists $members{$class}{$member};
    my $other = exists $nonconst{$class}{$member};
    my $ruled = $declared || (($spoken{$class} || exists $view{$class}{$member}) && $other && $member !~ $writes);
    print "BAD\t$where: alone $name: the class has no public member $member\n" if $kind eq "alone" && !$declared && !$other;
    print "BAD\t$where: read $name is a read by the rules already\n" if $kind eq "read" && $ruled;
    print "BAD\t$where: write $name: the class has no public member $member that is not const\n" if $kind eq "write" && !$other;
    print "BAD\t$where: write $name is no read by the rules: no entry is needed\n" if $kind eq "write" && $other && !$ruled;
    next;
  }
  print "BAD\t$where: $kind $name names no class of the headers\n";
}
for my $key (sort keys %classes) {
  next unless $why{$key} || $shared{$key};
  next if $alone{$key};
  my ($layer, $class) = $key =~ /^([^:]+):(.*)$/;
  # The renderer SDK stand-in is tested where its contract is, beside the
  # renderer layer that reaches it.
  my $tables = $header{$key} =~ m{^platform/rsdk/} ? "iray" : $layer;
  my %names = map { $_ => 1 } keys %{$members{$key} // {}};
  # A class whose header says it is read on several threads: its members
  # that are not const are reads too, unless the list keeps them out.
  if ($spoken{$key}) { $names{$_} = 1 for grep { $_ !~ $writes } keys %{$nonconst{$key} // {}}; }
  # One that is not const answering a const reference or pointer: a read.
  $names{$_} = 1 for grep { $_ !~ $writes } keys %{$view{$key} // {}};
  for my $name (keys %read) { my ($c, $m) = $name =~ /^(.*)::([^:]+)$/; $names{$m} = 1 if $c eq $key; }
  for my $member (sort keys %names) {
    next if $alone{"${key}::$member"} || $write{"${key}::$member"};
    # Overloads are told apart: each is a read of its own, by the types of
    # its parameters as the header writes them.
    my @overloads = sort keys %{$signatures{$key}{$member} // {"" => 1}};
    @overloads = ("") if @overloads < 2;
    print "WANT\t$tables\t$header{$key}\t$class\t$member\t$_\n" for @overloads;
  }
}
' "$list" <(printf '%s\n' "$declarations"))"

while IFS=$'\t' read -r kind rest; do
  [ "$kind" = "BAD" ] || continue
  echo "$rest"
  status=1
done <<< "$wanted"

if [ "$list_only" = 1 ]; then
  grep -P '^WANT\t' <<< "$wanted" | cut -f2- | tr '\t' ' '
  exit $status
fi

# The reads each layer's tables make: a row is a string "Class::member"
# opening a braced or called list ({"Class::member", ...}, onFresh("Class::
# member", ...)); its body, up to the next row, with what the functions of
# the file it calls do (comments and strings dropped), must call the member
# (`member(`, `member<`, `&Class::member`; an operator by its sign, a
# conversion by a cast). A row whose text merely names the member meets
# nothing.
rows() {
  perl -e '
use strict; use warnings;
my ($layer, $wantedFile, @files) = @ARGV;
# The overloads of each member looked for ("Class::member" -> signatures),
# and the classes of the headers by their simple names.
my (%overloads, %headerClass, %related);
open my $wf, "<", $wantedFile or die "no $wantedFile\n";
while (my $line = <$wf>) {
  chomp $line;
  my ($kind, undef, undef, $class, $member, $signature) = split /\t/, $line, -1;
  if ($kind eq "BASES") {
    my (undef, $class, $names) = split /\t/, $line;
    for my $base (split / /, $names) { $related{$class}{$base} = 1; $related{$base}{$class} = 1; }
    next;
  }
  next unless $kind eq "WANT";
  (my $simple = $class) =~ s/.*:://;
  $headerClass{$simple} = 1;
  push @{$overloads{"${class}::$member"}}, $signature if $signature ne "";
}
# What a type or an argument is, as far as the text tells: a number, a C
# string, a string, or another type (by its last name); "" when unknown.
sub typeKind {
  my ($type) = @_;
  $type =~ s/\b(?:const|volatile)\b|[&\s]//g;
  return "" if $type eq "" || $type =~ /\bauto\b/;
  return "cstr" if $type =~ /^char\*$/;
  return "string" if $type =~ /(?:^|::)(?:string|string_view|QString)$/;
  return "number" if $type =~ /^(?:(?:unsigned|signed|long|short)*(?:int|long|short|char|unsigned)?|bool|float|double|(?:std::)?u?int(?:8|16|32|64)?_t|(?:std::)?s?size_t|ptrdiff_t)$/ && $type ne "";
  (my $last = $type) =~ s/<.*//; $last =~ s/\*+$//; $last =~ s/.*:://;
  return "type:$last";
}
# What an argument of a call is, as far as its text tells.
sub argumentKind {
  my ($argument, $declared, $pointer) = @_;
  $argument =~ s/^\s+|\s+$//g;
  return "cstr" if $argument eq "\"\"";
  return "number" if $argument =~ /^-?\d/ || $argument =~ /^(?:std::)?(?:size_t|u?int\d*_t|unsigned|int|long|short)\s*\(/
                      || $argument =~ /^static_cast<[^<>]*(?:int|size_t|long)[^<>]*>/;
  return "string" if $argument =~ /^(?:std::)?string\s*[({]/;
  if ($argument =~ /^([A-Za-z_]\w*)$/ && $declared->{$1}) {
    return $pointer->{$1} ? "cstr" : typeKind($declared->{$1}[0]);
  }
  return "";
}
sub compatible {
  my ($argument, $parameter) = @_;
  return 1 if $argument eq "" || $parameter eq "";
  return 1 if $argument eq $parameter;
  return 1 if $argument eq "cstr" && $parameter eq "string";
  return 1 if $argument =~ /^type:/ && $parameter =~ /^type:/;
  return 0;
}
for my $file (@files) {
  open my $fh, "<", $file or next; local $/; my $text = <$fh>; close $fh;
  $text =~ s{("(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])+\x27)|//[^\n]*|/\*.*?\*/}{defined $1 ? $1 : ""}gse;
  my $bare = $text; $bare =~ s{"(?:\\.|[^"\\\n])*"}{""}g;
  # The names the file gives types (`using C = Class;`).
  my %aliases;
  # One name may stand for several types, in different functions: each
  # counts.
  $aliases{$1} .= " $2" while $bare =~ /\busing\s+(\w+)\s*=\s*([^;]+);/g;
  # The functions the file defines, by name: their bodies.
  my %bodies;
  while ($bare =~ /\b([A-Za-z_]\w*)\s*\((?:[^(){};]|\((?:[^()]|\([^()]*\))*\))*\)\s*(?:const\s*)?(?:override\s*)?(?:->\s*[\w:<>]+\s*)?\{/g) {
    my ($name, $start) = ($1, pos($bare));
    next if $name =~ /^(if|for|while|switch|catch|return|sizeof)$/;
    my ($open, $at) = (1, $start);
    while ($open > 0 && $at < length $bare) { my $c = substr($bare, $at++, 1); $open++ if $c eq "{"; $open-- if $c eq "}"; }
    $bodies{$name} .= substr($bare, $start, $at - $start) . "\n";
    pos($bare) = $start;
  }
  my @rows;
  while ($text =~ /(?:\b([A-Za-z_]\w*)\s*(?:<[^<>;]*>)?\s*)?[{(]\s*"([A-Z]\w*(?:::[A-Za-z_]\w*)*::(?:operator\s*[^"\s][^"]*|[A-Za-z_]\w*))(?: \([^"()]*\))?"/g) {
    # The row, where its body begins, and the function it is handed to.
    push @rows, [$2, pos($text), $1 // "", $-[0]];
  }
  for my $n (0 .. $#rows) {
    my ($name, $start, $callee) = @{$rows[$n]};
    my $end = $n < $#rows ? $rows[$n + 1][3] : length $text;
    my $body = ($callee ne "" ? "$callee(" : "") . substr($text, $start, $end - $start);
    $body =~ s{"(?:\\.|[^"\\\n])*"}{""}g;
    # What the functions it calls do, and theirs, within the file.
    my %seen; my @todo = ($body); my $reach = "";
    while (@todo) {
      my $part = shift @todo; $reach .= $part . "\n";
      while ($part =~ /\b([A-Za-z_]\w*)\s*[(<]/g) {
        my $called = $1;
        next if $seen{$called}++ || !exists $bodies{$called};
        push @todo, $bodies{$called};
      }
    }
    my ($class, $member) = $name =~ /^(.*)::([^:]+)$/;
    (my $simpleClass = $class) =~ s/.*:://;
    my $meets;
    if ($member =~ /^operator\s*(.*)$/) {
      my $op = $1; $op =~ s/\s+//g;
      if ($op =~ /^\w/) {
        (my $type = $op) =~ s/.*:://;
        $meets = $reach =~ /\boperator\s*\Q$op\E|_cast<[^<>]*\b\Q$type\E\s*>|\b\Q$type\E\s*[({]/
              || ($type eq "bool" && $reach =~ /!\s*[\w(*]|\?|&&|\|\||\b(?:if|while)\s*\(/);
      } elsif ($op eq "[]") { $meets = $reach =~ /[\w)\]]\[/; }
      elsif ($op eq "()") { $meets = $reach =~ /[\w)\]]\s*\(/; }
      else { $meets = $reach =~ /\Q$op\E/; }
    } else {
      # The names the row gives its class (`using C = Class;`), and the
      # declared types of what it calls members on.
      my %ofClass = ($simpleClass => 1, %{$related{$simpleClass} // {}});
      for my $alias (keys %aliases) { $ofClass{$alias} = 1 if grep { $ofClass{$_} } $aliases{$alias} =~ /([A-Za-z_]\w*)/g; }
      # The declarations the row reaches, read once: "Type name", "Type&
      # name", "const Type* name" before , ) = ; { or [.
      my %declared;
      while ($reach =~ /([A-Za-z_][\w:]*(?:<[^;(){}<>]*(?:<[^;(){}<>]*>)?[^;(){}<>]*>)?)[ \t]*(?:const\b[ \t]*)?(?:[&*]+[ \t]*(?:const\b[ \t]*)?|[ \t]+)([A-Za-z_]\w*)[ \t]*(?=[,)=;{\[])/g) {
        my ($type, $object) = ($1, $2);
        next if $type =~ /^(?:return|const|new|delete|else|case|throw|co_return|auto)$/;
        push @{$declared{$object}}, $type;
      }
      # A char pointer, declared so: a C string.
      my %declaredPointer;
      $declaredPointer{$1} = 1 while $reach =~ /\bchar[ \t]*\*[ \t]*(?:const[ \t]+)?([A-Za-z_]\w*)[ \t]*=/g;
      my $declaredOfClass = sub {
        # Whether the type declared for `$object` can be the row`s class:
        # unknown (no declaration, auto) counts as can.
        my ($object) = @_;
        my @types = @{$declared{$object} // []};
        return 1 unless @types;
        for my $type (@types) {
          my @words = map { exists $aliases{$_} ? ($_, $aliases{$_} =~ /([A-Za-z_]\w*)/g) : $_ } $type =~ /([A-Za-z_]\w*)/g;
          return 1 if grep { $ofClass{$_} || $_ eq "auto" } @words;
          return 1 unless grep { $headerClass{$_} } @words;
        }
        return 0;
      };
      my @signatures = @{$overloads{$name} // []};
      my %met;
      # A call `object.member(...)` or `object->member(...)` on an object
      # of another declared class meets nothing; a pointer to the member
      # (`&C::member`) meets it on the class it names.
      while ($reach =~ /(?:\b([A-Za-z_]\w*)\s*(?:\.|->|::)\s*|(?<![\w.>:])|(?<=[.>]))(?:\b|~)\Q$member\E\s*(\((?:[^()]|\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\))*\)|<)/g) {
        my ($object, $call) = ($1, $2);
        next if defined $object && !$ofClass{$object} && ($headerClass{$object} || !$declaredOfClass->($object));
        if (!@signatures || $call eq "<") { $met{$_} = 1 for (@signatures ? @signatures : ("")); next; }
        # The overload the call picks, as far as its arguments tell: the
        # count of them, then the kinds the text shows (a number, a string
        # literal, a string, a declared variable).
        my $inside = substr($call, 1, -1);
        $inside =~ s/->/./g;
        my @arguments;
        my ($depth, $part) = (0, "");
        for my $ch (split //, $inside . ",") {
          if ($ch eq "," && $depth == 0) { push @arguments, $part; $part = ""; next; }
          $depth++ if $ch =~ /[<(\[{]/; $depth-- if $ch =~ /[>)\]}]/;
          $part .= $ch;
        }
        @arguments = () if @arguments == 1 && $arguments[0] =~ /^\s*$/;
        my @kinds = map { argumentKind($_, \%declared, \%declaredPointer) } @arguments;
        my ($best, @picked) = (-1);
        for my $signature (@signatures) {
          my @parameters = $signature eq "void" ? () : split /, /, $signature;
          my $required = grep { !/=$/ } @parameters;
          next if @kinds < $required || @kinds > @parameters;
          my $exact = 0; my $fits = 1;
          for my $n (0 .. $#kinds) {
            (my $parameter = $parameters[$n]) =~ s/=$//;
            my $kind = typeKind($parameter);
            if (!compatible($kinds[$n], $kind)) { $fits = 0; last; }
            $exact++ if $kinds[$n] ne "" && $kinds[$n] eq $kind;
          }
          next unless $fits;
          if ($exact > $best) { ($best, @picked) = ($exact, $signature); }
          elsif ($exact == $best) { push @picked, $signature; }
        }
        $met{$_} = 1 for @picked;
      }
      $met{$_} = 1 for grep { @signatures && $reach =~ /&\s*(?:[\w:]*::)?(?:\Q$simpleClass\E|${\ join "|", map { quotemeta } keys %ofClass})::\Q$member\E\b/ } @signatures;
      $met{""} = 1 if !@signatures && $reach =~ /&\s*[\w:]*::\Q$member\E\b/;
      print $_ eq "" ? "$name\n" : "$name\t$_\n" for sort keys %met;
      next;
    }
    print "$name\n" if $meets;
  }
}' "$@" | sort -u
}
# The rows of a layer's tables (layer, tables...), kept in
# KESTRUNE_CHECK_CACHE when it is given, keyed by all they are made of: this
# check, the layer, the members looked for and the tables' names and texts.
layer_rows() {
  local layer="$1" kept file
  shift
  if [ -z "${KESTRUNE_CHECK_CACHE:-}" ]; then
    rows "$layer" <(printf '%s\n' "$wanted") "$@"
    return
  fi
  kept="$KESTRUNE_CHECK_CACHE/rows-$( {
    printf '%s\n' "$KESTRUNE_CHECK_SELF" "$layer" "${#wanted}" "$wanted"
    for file; do
      printf '%s\n' "$file" "$(wc -c < "$file")"
      cat "$file"
    done
  } | md5sum | cut -d' ' -f1)"
  if [ ! -f "$kept" ]; then
    rows "$layer" <(printf '%s\n' "$wanted") "$@" > "$kept.$$" || return
    mv "$kept.$$" "$kept"
  fi
  cat "$kept"
}
declare -A named
for layer in $layers; do
  mapfile -d '' tables < <(find "tests/$layer" -name 'FirstUseReadsTest.cpp' -print0 2>/dev/null | sort -z)
  named[$layer]="$( [ "${#tables[@]}" -eq 0 ] || layer_rows "$layer" "${tables[@]}")"
  # One runner for every row: each table runs its rows through
  # expectFirstReadsAgree (four threads at once, tests/support/FirstUseReads.h),
  # draws the pairs of reads asked together on one fresh object, and starts
  # no threads of its own.
  for table in "${tables[@]}"; do
    code="$(perl -0pe 's{("(?:\\.|[^"\\\n])*")|//[^\n]*|/\*.*?\*/}{defined $1 ? "\"\"" : ""}gse' "$table")"
    if ! grep -q 'expectFirstReadsAgree(' <<< "$code"; then
      echo "$table: its rows run through no expectFirstReadsAgree (the one runner of the tables of first uses)"
      status=1
    fi
    if ! grep -qE 'firstUseTable\(|firstUsePairs\(' <<< "$code"; then
      echo "$table: draws no pairs of reads asked together on one fresh object (firstUseTable or firstUsePairs)"
      status=1
    fi
    if grep -qE 'std::j?thread\s*(\w+\s*)?[({]|std::async\s*\(' <<< "$code"; then
      echo "$table: starts threads of its own: every row runs on the runner's threads"
      status=1
    fi
  done
done

# The reads no row meets, in one pass over the wanted members and the rows.
met="$(for layer in $layers; do [ -z "${named[$layer]}" ] || sed "s/^/$layer\t/" <<< "${named[$layer]}"; done)"
missing="$(awk -F'\t' 'NR == FNR { met[$1 "\t" $2 "\t" $3] = 1; next }
  $1 == "WANT" && !(($2 "\t" $4 "::" $5 "\t" $6) in met) {
    print $3 ": " $4 "::" $5 ($6 == "" ? "" : "(" ($6 == "void" ? "" : $6) ")") " is read by no row of tests/" $2 "/.../FirstUseReadsTest.cpp (or keep it out in scripts/first-use-reads.txt, with the reason)"
  }' <(printf '%s\n' "$met") <(printf '%s\n' "$wanted"))"
if [ -n "$missing" ]; then
  printf '%s\n' "$missing"
  echo "$(wc -l <<< "$missing") public read(s) of shared objects in no table of first uses"
  status=1
fi
exit $status

#!/usr/bin/env bash
# Every public read of every shared object is run on several threads at
# once, from the first use: each is a row of its layer's table of first uses
# (tests/<layer>/.../FirstUseReadsTest.cpp, a row named "Class::member", see
# tests/support/FirstUseReads.h). This lists the shared classes of the
# product's headers and their public reads, and fails (exit 1, naming
# header, class and member) on each read that no table of its
# layer names (the renderer SDK stand-in's, platform/rsdk/, are in the
# renderer layer's tables, beside the tests of its contract).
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
#   - its header says it is read on several threads (it speaks of "several
#     threads", "any thread", "other threads", "threads at once" or of
#     being "thread-safe");
#   - it is a process-wide object: a static `instance()`, or another static
#     member or a free function without parameters answering a reference
#     that is not const (`static Arrivals& compGraphs()`, `Settings&
#     settings()`: the class of the free function's answer, in its layer);
#   - or scripts/first-use-reads.txt names it `shared`, with the reason
#     (a class the Parts call safe on several threads that no rule finds).
# The reads of a shared class are its public const members; of one whose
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
for my $file (@ARGV) {
  open my $fh, "<", $file or next; local $/; my $text = <$fh>; close $fh;
  my $threads = $text =~ /several threads|any thread|other threads|threads at once|thread-safe/i;
  # Comments, strings and preprocessor lines are no declarations.
  $text =~ s{//[^\n]*}{}g; $text =~ s{/\*.*?\*/}{}gs;
  $text =~ s{"(?:\\.|[^"\\\n])*"}{""}g;
  $text =~ s{^[ \t]*#[^\n]*(?:\\\n[^\n]*)*}{}mg;
  my @stack; my $depth = 0; my $stmt = "";
  my %seen;
  my $emit = sub { my ($class, $kind, $member) = @_; my $line = "$file\t$class\t$kind\t$member\n"; print $line unless $seen{$line}++; };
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
    if ($text =~ /(~?\b[A-Za-z_]\w*)\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)\s*const\b/) {
      my $name = $1;
      $name = "operator" if $text =~ /\boperator\b/;
      $emit->($top->{name}, "const", $name) unless $name =~ /^(operator|~)/;
    } elsif ($text !~ /\b(static|operator)\b/ && $text !~ /=\s*(delete|default)\s*$/
             && $text =~ /(?:^|[\s&*>:])(~?[A-Za-z_]\w*)\s*\(((?:[^()]|\((?:[^()]|\([^()]*\))*\))*)\)\s*(?:noexcept\b|override\b|final\b|&|\s)*(?:=\s*0\s*)?$/) {
      # A public member that is not const: a read too when the header of its
      # class says its reads run on several threads (a read may fill what
      # it caches), unless the list keeps it out as a write.
      my $name = $1;
      my $simple = $top->{name}; $simple =~ s/.*:://;
      my $head = $text; $head =~ s/\(.*//s;
      $emit->($top->{name}, "nonconst", $name)
        unless $name =~ /^~/ || $head =~ /=/ || $head =~ /(?:^|\s)~?\Q$simple\E\s*$/ || $name =~ /^Q_[A-Z_]+$/;
    }
  };
  while ($text =~ /\G(.*?)([{};])/gcs) {
    my ($before, $ch) = ($1, $2);
    $stmt .= $before;
    my $top = @stack ? $stack[-1] : undef;
    my $inClass = $top && $top->{depth} == $depth;
    if ($ch eq "{") {
      if ($stmt !~ /\benum\b/ && $stmt =~ /\b(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z_]+_EXPORT\s+)?([A-Za-z_]\w*(?:::[A-Za-z_]\w*)*)\s*(?:final\s*)?(?::[^{;]*)?$/s) {
        my ($kind, $name) = ($1, $2);
        if ($inClass) { $member->($top, $stmt); }
        my $hidden = ($inClass && ($top->{access} ne "public" || $top->{hidden})) ? 1 : 0;
        $name = "$top->{name}::$name" if $inClass;
        $hidden = 1 if $name =~ /::(Impl|Data|Private)$/ || $name =~ /Impl$/;
        push @stack, {name => $name, access => ($kind eq "struct" ? "public" : "private"), depth => $depth + 1, hidden => $hidden};
        if (!$hidden) { $emit->($name, "class", ""); $emit->($name, "threads", "") if $threads; }
        $depth++; $stmt = ""; next;
      }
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
    elsif ($stmt =~ /^\s*(?:[A-Za-z_]\w*::)*([A-Za-z_]\w*)\s*&\s*[A-Za-z_]\w*\s*\(\s*\)\s*$/ && $stmt !~ /\bconst\b/) {
      # A free function without parameters answering a class by a reference
      # that is not const: a process-wide object.
      $emit->($1, "global", "");
    }
    $stmt = "";
  }
}' "$@"
}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for layer in $layers; do find "$layer" -name '*.h' | sort; done | tr '\n' '\0' | xargs -0 bash -c "$(declare -f parse); parse \"\$@\"" _ > "$work/declarations"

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
my (%classes, %members, %nonconst, %header, %why, %spoken, %global);
# The names of members that change their object: a member that is not const
# and named so is a write, no read.
my $writes = qr/^(?:set|add|remove|clear|insert|append|push|pop|take|register|unregister|load|save|import|start|stop|initialize|release|reset|begin|end|finish|create|advance|override|copy|watch|lock|share|make|drop|erase|put|write|emit|notify|connect|disconnect|subscribe|unsubscribe|apply|update|mark|enable|disable|store|cancel|request)(?![a-z])/;
open my $df, "<", $declFile or die "no $declFile\n";
while (my $line = <$df>) {
  chomp $line;
  my ($file, $class, $kind, $member) = split /\t/, $line, -1;
  next unless defined $kind;
  my ($layer) = $file =~ m{^([^/]+)/};
  my $key = "$layer:$class";
  if ($kind eq "global") { push @{$global{$layer}}, $class; next; }
  $classes{$key} = 1; $header{$key} //= $file;
  if ($kind eq "const") { $members{$key}{$member} = 1; }
  elsif ($kind eq "nonconst") { $nonconst{$key}{$member} = 1; }
  elsif ($kind eq "instance") { $why{$key} = 1; }
  elsif ($kind eq "threads") { $why{$key} = 1; $spoken{$key} = 1; }
  elsif ($kind eq "class") {
    my $simple = $class; $simple =~ s/.*:://;
    $why{$key} = 1 if $simple =~ /(Mgr|Manager|Registry|Cache|Dispatcher|Accessor|Table|Definition|Module|Scene|Surface|Transform)$/;
  }
}
# A class of the layer that a free function answers is process-wide.
for my $layer (keys %global) { for my $class (@{$global{$layer}}) { $why{"$layer:$class"} = 1 if $classes{"$layer:$class"}; } }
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
    my $ruled = $declared || ($spoken{$class} && $other && $member !~ $writes);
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
  for my $name (keys %read) { my ($c, $m) = $name =~ /^(.*)::([^:]+)$/; $names{$m} = 1 if $c eq $key; }
  for my $member (sort keys %names) {
    next if $alone{"${key}::$member"} || $write{"${key}::$member"};
    print "WANT\t$tables\t$header{$key}\t$class\t$member\n";
  }
}
' "$list" "$work/declarations")"

while IFS=$'\t' read -r kind rest; do
  [ "$kind" = "BAD" ] || continue
  echo "$rest"
  status=1
done <<< "$wanted"

if [ "$list_only" = 1 ]; then
  grep -P '^WANT\t' <<< "$wanted" | cut -f2- | tr '\t' ' '
  exit $status
fi

# The row names of each layer's tables.
declare -A named
for layer in $layers; do
  named[$layer]="$(find "tests/$layer" -name 'FirstUseReadsTest.cpp' -print0 2>/dev/null \
    | xargs -0 -r perl -ne 'print "$1\n" while /[{(]\s*"([A-Za-z_]\w*(?:::[A-Za-z_]\w*)+)"/g' | sort -u)"
done

missing=0
while IFS=$'\t' read -r kind layer file class member; do
  [ "$kind" = "WANT" ] || continue
  if ! grep -qxF "$class::$member" <<< "${named[$layer]}"; then
    echo "$file: $class::$member is read by no row of tests/$layer/.../FirstUseReadsTest.cpp (or keep it out in scripts/first-use-reads.txt, with the reason)"
    missing=$((missing + 1))
    status=1
  fi
done <<< "$wanted"
[ "$missing" -eq 0 ] || echo "$missing public read(s) of shared objects in no table of first uses"
exit $status

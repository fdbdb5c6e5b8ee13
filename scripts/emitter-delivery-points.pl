#!/usr/bin/env perl
# The delivery points of the product's classes, for scripts/check-emitters.sh:
# each function of a class (or of a record it keeps, Outer::Data) through
# which the class calls its listeners, one a line, "file<TAB>line<TAB>class
# <TAB>function<TAB>how". A function delivers when its body emits a Qt
# signal (Q_EMIT, emit), calls a signal member of its class (one declared
# with a signal type: Signal, LazySignal, boost::signals2::signal or an
# alias of one), walks a list of listeners, sinks, observers, callbacks,
# handlers, watchers, subscribers, delegates, providers or slots, or calls
# a kept callback (m_...callback, handler, sink, listener, observer,
# relay, onWait, changed, notifier) or a signal it holds by a pointer
# ((*signal)(...)); and so does a function of the same
# file that calls one that delivers. A private or protected function is
# no point of its own: its callers are. Overloads are one point.
#
#   perl scripts/emitter-delivery-points.pl FILE...
use strict;
use warnings;

my @files = @ARGV;
use Digest::MD5 qw(md5_hex);
use Storable qw(nstore retrieve);
my $cacheDir = $ENV{KESTRUNE_CHECK_CACHE} // "";
my $self = $cacheDir ne "" ? do { open my $me, "<", $0 or die "cannot read $0\n"; local $/; <$me> } : "";
my (%private, %signalsOf, @functions);
my $signalType = qr/(?:\b\w*Signal\w*|\bsignals2::signal|\bsignal_type)\s*</;

for my $file (@files) {
    open my $fh, "<", $file or next;
    # What a file holds depends on its name and text and this finder alone:
    # kept in KESTRUNE_CHECK_CACHE (an absolute path) when it is given.
    my $kept = "";
    if ($cacheDir ne "") {
        my $text = do { local $/; <$fh> };
        $kept = "$cacheDir/points-" . md5_hex(join "\0", $self, $^V, $file, $text);
        if (-f $kept) {
            my $held = retrieve($kept);
            $private{$_} = 1 for @{$held->[0]};
            $signalsOf{$_->[0]}{$_->[1]} = 1 for @{$held->[1]};
            push @functions, @{$held->[2]};
            next;
        }
        close $fh;
        open $fh, "<", $file or next;
    }
    my (%filePrivate, %fileSignals, @fileFunctions);
    my (@stack, $pending, $fn, $signature);
    my $depth = 0;
    my $text = "";
    my $waitingName;
    while (my $line = <$fh>) {
        $line =~ s{//.*}{};
        $line =~ s{"(?:[^"\\]|\\.)*"}{""}g;
        if ($line =~ /^\s*(?:template\s*<[^>]*>\s*)?(class|struct)\s+(?:\[\[[^\]]*\]\]\s*)?(?:[A-Z][A-Z0-9_]*\s+)?(\w+(?:::\w+)*)(?:<[^;{]*>)?(?:\s+final)?\s*(?::[^;{]*)?(?:\{.*)?$/
            && $line !~ /;\s*$/) {
            $pending = [$2, $1 eq "struct" ? "public" : "private"];
        }
        if (@stack && !defined $fn && $depth == $stack[-1]{depth}) {
            my $class = $stack[-1]{name};
            $stack[-1]{access} = $1 if $line =~ /^\s*(public|private|protected)\b[^:]*:/;
            if ($stack[-1]{access} ne "public" && $line =~ /(?:^|[\s*&])(~?\w+)\s*\(/ && $1 !~ /^(?:Q_\w+|if|for|while)$/) {
                $filePrivate{"$class\::$1"} = 1;
            }
            if (defined $waitingName && $line =~ /^\s*(\w+)\s*[;={]/) {
                $fileSignals{$class}{$1} = 1;
            }
            undef $waitingName;
            if ($line =~ $signalType && $line !~ /^\s*(?:using|typedef|return|template)\b/) {
                if ($line =~ /\b(\w+)\s*(?:[;=]|\{\s*\}\s*;)\s*$/) {
                    $fileSignals{$class}{$1} = 1;
                } elsif ($line !~ /;/) {
                    $waitingName = 1;
                }
            }
        }
        if (defined $fn) {
            $fn->{body} .= $line;
        }
        for my $ch ($line =~ /[{};]/g) {
            if ($ch eq "{") {
                $depth++;
                if (defined $pending) {
                    my $name = $pending->[0];
                    # A record defined out of its class (struct Outer::Data)
                    # or nested in one keeps the full name.
                    $name = join("::", (map { $_->{name} } @stack), $name) if @stack && $name !~ /::/;
                    push @stack, {name => $name, depth => $depth, access => $pending->[1]};
                    undef $pending;
                } elsif (!defined $fn) {
                    my $sig = $text . $line;
                    $sig =~ s/\{.*//s;
                    if ($sig =~ /(?:^|[\s*&:>])((?:\w+::)*\w+)::(~?\w+)\s*\([^;]*$/s && $1 !~ /^std\b/) {
                        my ($class, $name) = ($1, $2);
                        $class = join("::", (map { $_->{name} } @stack), $class) if @stack;
                        $fn = {file => $file, line => $., class => $class, name => $name, depth => $depth, body => ""};
                    } elsif (@stack && $sig =~ /(?:^|[\s*&])(operator\s*\(\s*\)|~?\w+)\s*\((?:[^;{}()]|\([^;{}()]*\))*\)[^;{}()]*$/s
                             && $1 !~ /^(?:if|for|while|switch|catch|return|Q_\w+)$/) {
                        (my $name = $1) =~ s/\s+//g;
                        $fn = {file => $file, line => $., class => $stack[-1]{name}, name => $name, depth => $depth, body => ""};
                    }
                }
                $text = "";
            } elsif ($ch eq "}") {
                if (defined $fn && $depth == $fn->{depth}) {
                    push @fileFunctions, $fn;
                    undef $fn;
                }
                pop @stack if @stack && $stack[-1]{depth} == $depth;
                $depth--;
                $text = "";
            } elsif ($ch eq ";") {
                undef $pending;
                $text = "";
            }
        }
        $text .= $line unless $line =~ /[{};]/;
    }
    $private{$_} = 1 for keys %filePrivate;
    my @signals = map { my $class = $_; map { [$class, $_] } sort keys %{$fileSignals{$class}} } sort keys %fileSignals;
    $signalsOf{$_->[0]}{$_->[1]} = 1 for @signals;
    push @functions, @fileFunctions;
    if ($kept ne "") {
        nstore([[sort keys %filePrivate], \@signals, \@fileFunctions], "$kept.$$");
        rename("$kept.$$", $kept) or die "cannot keep $kept\n";
    }
}

# The signal members a function of a class may call: its class's, and its
# outer class's for a record (Outer::Data); a record FooData serves Foo.
sub signalNames {
    my ($class) = @_;
    my %names;
    my @classes = ($class);
    push @classes, $1 while $classes[-1] =~ /^(.*)::\w+$/;
    push @classes, map { my $c = $_; $c =~ s/Data$//r } @classes;
    for my $each (@classes) {
        %names = (%names, %{$signalsOf{$each} || {}});
    }
    return sort keys %names;
}

# One pattern per class for the calls of its signal members (a call, an
# .emit call, or a call through a pointer), built once.
my %signalCalls;
sub signalCallsOf {
    my ($class) = @_;
    return $signalCalls{$class} if exists $signalCalls{$class};
    my @names = signalNames($class);
    my $names = join "|", map { quotemeta } @names;
    return $signalCalls{$class} = @names
        ? qr/(?<![\w.>:])(?:this->)?($names)\s*(?:\(|\.emit\s*\()|\(\s*\*\s*($names)\s*\)\s*\(/
        : undef;
}

my $container = qr/\w*(?:[Ll]isteners|[Ss]inks|[Oo]bservers|[Cc]allbacks|[Hh]andlers|[Ww]atchers|[Ss]ubscribers|[Dd]elegates|[Pp]roviders|[Ss]lots)\w*/;
my $kept = qr/m_\w*(?:[Cc]allback|[Hh]andler|[Ss]ink|[Ll]istener|[Oo]bserver|onWait|OnWait|[Cc]hanged|[Rr]elay|[Nn]otifier|[Nn]otify)/;
my $called = qr/\w*(?:[Ss]ink|[Ll]istener|[Oo]bserver|[Pp]rovider|[Dd]elegate|[Ww]atcher|[Ss]ubscriber|[Cc]allback)/;
my %delivers; # file -> name -> how
for my $fn (@functions) {
    my $body = $fn->{body};
    my $how;
    if ($body =~ /\b(?:Q_EMIT|emit)\s+(?:[\w()]+\s*(?:->|\.)\s*)*(\w+)\s*\(/) {
        $how = "emits $1";
    } elsif ($body =~ /\bfor\s*\([^;]*?:\s*[^;{]*?\b($container)\b/) {
        $how = "walks $1";
    } elsif ($body =~ /\(\s*\*\s*(\w*(?:[Ss]ignal|emitting)\w*)\s*\)\s*\(/) {
        $how = "emits $1";
    } elsif ($body =~ /\b($kept)\s*(?:\(|->|\.)/) {
        $how = "calls $1";
    } elsif ($body =~ /(?<![\w.>:])($called)(?<!s)\s*(?:\.|->)\s*(?!reset\b|get\b|lock\b)\w+\s*\(/) {
        $how = "calls $1";
    } elsif (my $re = signalCallsOf($fn->{class})) {
        # The first signal, by name, that the body calls.
        my %hit;
        $hit{$1 // $2} = 1 while $body =~ /$re/g;
        my ($name) = sort keys %hit;
        $how = "emits $name" if defined $name;
    }
    $fn->{how} = $how;
    $delivers{$fn->{file}}{$fn->{name}} = $how if defined $how;
}

# The functions of a file that call a delivering one deliver through it
# (the first such callee by name). One pattern per file for the calls of
# its delivering functions, built again when one more delivers.
my %callsOf;
sub deliveringCallsOf {
    my ($file) = @_;
    return $callsOf{$file} if exists $callsOf{$file};
    my @names = grep { !/^~/ } sort keys %{$delivers{$file} || {}};
    my $names = join "|", map { quotemeta } @names;
    return $callsOf{$file} = @names ? qr/(?<![\w:])($names)\s*\(/ : undef;
}
my $grown = 1;
while ($grown) {
    $grown = 0;
    for my $fn (@functions) {
        next if defined $fn->{how};
        my $file = $fn->{file};
        my $re = deliveringCallsOf($file) or next;
        my %hit;
        $hit{$1} = 1 while $fn->{body} =~ /$re/g;
        delete $hit{$fn->{name}};
        my ($name) = sort keys %hit;
        next unless defined $name;
        $fn->{how} = "through $name";
        $delivers{$file}{$fn->{name}} = $fn->{how};
        delete $callsOf{$file};
        $grown = 1;
    }
}

my %seen;
for my $fn (@functions) {
    next unless defined $fn->{how};
    next if $private{"$fn->{class}::$fn->{name}"};
    next if $seen{"$fn->{class}::$fn->{name}"}++;
    print "$fn->{file}\t$fn->{line}\t$fn->{class}\t$fn->{name}\t$fn->{how}\n";
}

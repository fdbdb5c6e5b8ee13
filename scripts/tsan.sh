#!/usr/bin/env bash
# Builds the program and its tests with ThreadSanitizer (clang) and runs
# every test program; a data race or a lock-order inversion in our code
# fails the test it comes from. Not part of CI (a build of its own): run it
# after changes to threads, listeners, callbacks or what another thread
# reads.
#
# The third-party libraries (Qt, TBB, FreeImage, libarchive) are not built
# with ThreadSanitizer, so it does not see the synchronisation inside them;
# scripts/tsan.supp silences reports that lie wholly inside them, each line
# with its reason. A report whose stacks run through our code is never
# suppressed there.
#
# Usage: scripts/tsan.sh [ctest arguments]     e.g. scripts/tsan.sh -R test_core
#   KESTRUNE_TSAN_BUILD_DIR  build folder (default build-tsan beside build)
#   KESTRUNE_JOBS            parallel jobs (default: all cores)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_TSAN_BUILD_DIR:-$root/build-tsan}"

"$root/scripts/install-deps.sh"
. "$root/scripts/ccache-env.sh"

# -O1 with line tables: readable reports at a fraction of the compile time
# of full debug information; assertions stay on.
flags="-O1 -gline-tables-only -fno-omit-frame-pointer -fsanitize=thread"
# Clang compiles; the programs link GCC's ThreadSanitizer runtime (libtsan2,
# a shared library of the same interface). Clang 14's own runtime does not
# serve here: the static one defines the global operator new, which the
# tests that count allocations replace, and the shared one does not start.
runtime="$(gcc -print-file-name=libtsan.so)"
link="-fno-sanitize-link-runtime"
if command -v ld.lld >/dev/null 2>&1; then link="$link -fuse-ld=lld"; fi
# Every program links scripts/tsan-clone-as-fork.c ahead of the runtime: a
# QProcess start (clone with CLONE_VM | CLONE_VFORK) otherwise leaves the
# starting thread's mutexes unseen and its reports dropped for the rest of
# the program, which shows as races in our code that are none (the file
# says how; ArchiveTestToolsTest fails when it comes back). The object is
# named after its contents, so that a change to it relinks every program.
mkdir -p "$build"
shim_source="$root/scripts/tsan-clone-as-fork.c"
shim="$build/tsan-clone-as-fork-$(sha1sum "$shim_source" | cut -c1-12).o"
if [ ! -f "$shim" ]; then
  rm -f "$build"/tsan-clone-as-fork-*.o
  clang -O2 -fPIC -c "$shim_source" -o "$shim"
fi
libraries="$shim $runtime"
configured="$(sed -n 's/^CMAKE_CXX_STANDARD_LIBRARIES:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)"
if [ ! -f "$build/build.ninja" ] || [ "$configured" != "$libraries" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUNE_BUILD_BENCH=OFF \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="$flags" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$link" -DCMAKE_SHARED_LINKER_FLAGS="$link" \
    -DCMAKE_CXX_STANDARD_LIBRARIES="$libraries" -DCMAKE_C_STANDARD_LIBRARIES="$libraries" >&2
fi
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" >&2

cd "$build"
# Every report is printed (the test goes on, so one run lists them all) and
# makes the program exit with 66 at its end, which fails the test.
export TSAN_OPTIONS="suppressions=$root/scripts/tsan.supp:second_deadlock_stack=1:history_size=4:exitcode=66${TSAN_OPTIONS:+:$TSAN_OPTIONS}"
ctest --output-on-failure --parallel "$jobs" "$@"

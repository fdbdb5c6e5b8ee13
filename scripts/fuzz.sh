#!/usr/bin/env bash
# Builds the fuzz targets (the package reader, the graph controllers on what
# it reads, the presets file reader, the archive readers, the image and font
# readers, the text of module types and values, the MDL module text of the
# module saver, the renderer stand-in's MDL import) with clang (libFuzzer and
# AddressSanitizer) and runs each for a bounded time, seeded with the package
# corpus and the fuzz seeds (or the target's own seeds in
# fuzz/seeds/<target>/, the MDL module targets with fuzz/seeds/mdl-modules/),
# KESTRUNE_JOBS targets at a time. Fails when a fuzzer finds a crash or a
# broken check; skips when clang's libFuzzer is not installed.
#
# The build compiles every source it needs with coverage instrumentation
# and AddressSanitizer (KESTRUNE_FUZZ=ON): a build folder of its own holds
# only the libraries the fuzz targets link; test.sh makes one build of
# everything, tests included, and fuzzes with the same objects.
#   KESTRUNE_FUZZ_SECONDS  run time of each target (default 60)
#   KESTRUNE_FUZZ_SEED     libFuzzer's random seed (default 1): with the same
#                          seed a run mutates the same inputs in the same
#                          order, so a check that passed here passes in CI;
#                          give other seeds (or run a target by hand) to
#                          explore further
#   KESTRUNE_FUZZ_BUILD_DIR  build folder (default build-fuzz beside build)
#   KESTRUNE_JOBS          parallel build jobs and targets fuzzed at a time
#                          (default: all processors)
# Usage: scripts/fuzz.sh [--probe | --configure-all]
#   --probe          exit 0 when clang's libFuzzer can build, 1 otherwise
#   --configure-all  configure the build folder (when it is not yet) for
#                    the tests too, build nothing (the benchmarks, which
#                    CI does not run, are built by scripts/build.sh)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_FUZZ_BUILD_DIR:-${KESTRUNE_BUILD_DIR:-$root/build}-fuzz}"
seconds="${KESTRUNE_FUZZ_SECONDS:-60}"
mode="${1:-run}"

fuzz_toolchain() {
  command -v clang++ >/dev/null 2>&1 || return 1
  local probe
  probe="$(mktemp -d)"
  printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
  local result=0
  clang++ -fsanitize=fuzzer,address "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1 || result=1
  rm -rf "$probe"
  return $result
}

# -O1 with line tables only: readable sanitizer reports at a fraction of the
# compile time of full debug information. LLVM's linker, where it is
# installed, links the sanitized programs several times faster than the
# default one.
configure() {
  local everything="$1"
  [ -f "$build/build.ninja" ] && return 0
  . "$root/scripts/ccache-env.sh"
  local linker=()
  if command -v ld.lld >/dev/null 2>&1; then
    linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
  fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" \
    -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG" "${linker[@]}" \
    -DKESTRUNE_FUZZ=ON -DKESTRUNE_BUILD_TESTS="$everything" -DKESTRUNE_BUILD_BENCH=OFF >&2
}

case "$mode" in
  --probe)
    fuzz_toolchain
    exit $?
    ;;
  --configure-all)
    configure ON
    exit 0
    ;;
  run) ;;
  *)
    echo "usage: $0 [--probe | --configure-all]" >&2
    exit 2
    ;;
esac

if [ "$seconds" = "0" ]; then
  echo "fuzz: skipped (KESTRUNE_FUZZ_SECONDS=0)"
  exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped (clang++ is not installed)"
  exit 0
fi
if ! fuzz_toolchain; then
  echo "fuzz: skipped (clang's libFuzzer runtime is not installed)"
  exit 0
fi

. "$root/scripts/ccache-env.sh"
configure OFF
targets=(
  fuzz_package_reader
  fuzz_graph_controllers
  fuzz_presets_file
  fuzz_archive_reader
  fuzz_image_codecs
  fuzz_module_text
  fuzz_mdl_module_text
  fuzz_rsdk_modules
)
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" >&2

# The seed folder of a target that reads something else than packages.
own_seeds() {
  case "$1" in
    fuzz_mdl_module_text | fuzz_rsdk_modules) echo "$root/fuzz/seeds/mdl-modules" ;;
    *) echo "$root/fuzz/seeds/$1" ;;
  esac
}

# Runs one target for the given time on its own corpus, grown in a scratch
# folder from the shared seeds (the test corpus, the MDL package corpus, the
# fuzz seeds and the examples), which stay untouched; its report goes to
# fuzz-work/<target>/result.
fuzz_one() {
  local target="$1" work="$build/fuzz-work/$1"
  rm -rf "$work/corpus" "$work/result"
  mkdir -p "$work/corpus" "$work/artifacts"
  local seeds
  seeds="$(own_seeds "$target")"
  if [ -d "$seeds" ]; then
    cp "$seeds"/* "$work/corpus/"
  else
    cp "$root"/tests/corpus/*.mvx "$work/corpus/"
    for package in "$root"/tests/mdldata/packages/*.mvx; do
      cp "$package" "$work/corpus/mdl-$(basename "$package")"
    done
    find "$root/fuzz/seeds" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \;
    for example in "$root"/examples/*/*.mvx; do
      cp "$example" "$work/corpus/example-$(basename "$(dirname "$example")")-$(basename "$example")"
    done
  fi
  if (cd "$work" && "$build/fuzz/$target" -seed="${KESTRUNE_FUZZ_SEED:-1}" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$work/artifacts/" "$work/corpus" \
      >"$work/fuzz.log" 2>&1); then
    {
      grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$work/fuzz.log" || true
      echo "fuzz: $target passed (${seconds}s)"
    } >"$work/result"
  else
    {
      tail -n 60 "$work/fuzz.log"
      echo "fuzz: $target FAILED, reproducer in $work/artifacts/"
    } >"$work/result"
    return 1
  fi
}

# The targets run side by side, `jobs` at a time; each prints its report
# when it ends, and the run fails when one of them failed.
failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || failed=1
    running=$((running - 1))
  fi
  ( status=0; fuzz_one "$target" || status=$?; cat "$build/fuzz-work/$target/result"; exit $status ) &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed

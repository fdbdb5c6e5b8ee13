#!/usr/bin/env bash
# Builds the fuzz targets (the package reader, the graph controllers on what
# it reads, the presets file reader, the archive readers, the image and font
# readers, the text of module types and values, the MDL module text of the
# module saver, the renderer stand-in's MDL import) with clang (libFuzzer and
# AddressSanitizer) and runs them, KESTRUNE_JOBS targets at a time; skips
# when clang's libFuzzer is not installed.
#
# Each target's seeds are every file below fuzz/seeds/<target>/ (found when
# the run starts: a reproducer added there is replayed from then on) and
# the shared seeds of its kind: for the targets that read packages the test
# corpus, the MDL package corpus, the files at the top of fuzz/seeds/ and the
# examples; for the MDL module targets every file below
# fuzz/seeds/mdl-modules/. The seeds stay untouched; each run grows a corpus
# of its own in <build>/fuzz-work/<target>/.
#
# Two modes:
# - CI (the default; test.sh runs it): every target replays all of its
#   seeds once, then explores a fixed number of mutated inputs (the counts
#   below, under a minute of one core each) with a fixed libFuzzer seed,
#   its seeds given in a fixed order (sorted by path, then by size) and
#   Qt's hash seed fixed (QT_HASH_SEED=0), without any time bound. The
#   replay is deterministic and alone decides the verdict: a seed that
#   crashes, leaks, hangs beyond the time-out or breaks a check fails the
#   run. What the exploration finds is printed with its
#   reproducer but does not fail the run, because the inputs it reaches
#   still differ from machine to machine (threads, and containers ordered
#   by address); add a reproducer to fuzz/seeds/<target>/ once it is mended
#   and the replay holds it from then on.
# - Developer (KESTRUNE_FUZZ_SECONDS > 0): the same replay, then each target
#   explores for that many seconds with a random seed (printed), and a crash
#   it finds fails the run. Run it for as long as you like, with
#   KESTRUNE_FUZZ_TARGETS to pick targets.
#
#   KESTRUNE_FUZZ_SECONDS    unset or empty: CI mode; N > 0: developer mode,
#                            N seconds of exploration per target; 0: no
#                            fuzzing at all
#   KESTRUNE_FUZZ_RUNS       CI mode: mutated inputs each target explores
#                            after its replay (default: the target's count
#                            below); 0 replays the seeds only
#   KESTRUNE_FUZZ_SEED       libFuzzer's random seed (default 1 in CI mode,
#                            a random one in developer mode)
#   KESTRUNE_FUZZ_TARGETS    the targets to run, separated by spaces
#                            (default all)
#   KESTRUNE_FUZZ_BUILD_DIR  build folder (default build-fuzz beside build)
#   KESTRUNE_JOBS            parallel build jobs and targets run at a time
#                            (default: all processors)
# Usage: scripts/fuzz.sh [--probe | --configure-all]
#   --probe          exit 0 when clang's libFuzzer can build, 1 otherwise
#   --configure-all  configure the build folder (when it is not yet) for
#                    the tests too, build nothing (the benchmarks, which
#                    CI does not run, are built by scripts/build.sh)
#
# The build compiles every source it needs with coverage instrumentation
# and AddressSanitizer (KESTRUNE_FUZZ=ON): a build folder of its own holds
# only the libraries the fuzz targets link; test.sh makes one build of
# everything, tests included, and fuzzes with the same objects.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${KESTRUNE_FUZZ_BUILD_DIR:-${KESTRUNE_BUILD_DIR:-$root/build}-fuzz}"
seconds="${KESTRUNE_FUZZ_SECONDS:-}"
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
# default one. The programs are linked at a fixed address (-no-pie): the
# tests start them thousands of times (each struck run, each run of the
# program), and a position-independent one has the loader relocate every
# pointer of its coverage tables at each start, most of a million in the
# program, a fifth of the time its start takes.
configure() {
  local everything="$1"
  [ -f "$build/build.ninja" ] && return 0
  . "$root/scripts/ccache-env.sh"
  local linker=(-DCMAKE_EXE_LINKER_FLAGS=-no-pie)
  if command -v ld.lld >/dev/null 2>&1; then
    linker=("-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -no-pie" -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld)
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
if [ -n "$seconds" ] && ! [[ "$seconds" =~ ^[0-9]+$ ]]; then
  echo "fuzz: KESTRUNE_FUZZ_SECONDS must be a number of seconds" >&2
  exit 2
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: skipped (clang++ is not installed)"
  exit 0
fi
if ! fuzz_toolchain; then
  echo "fuzz: skipped (clang's libFuzzer runtime is not installed)"
  exit 0
fi

# Mutated inputs each target explores in CI mode, after its replay: 20 to
# 60 s of one core each under AddressSanitizer (measured two targets at a
# time on two cores of a busy machine), so that the eight take 2 to 4
# minutes on two cores, no more than the minute each they had before.
declare -A explore_runs=(
  [fuzz_package_reader]=25000
  [fuzz_graph_controllers]=14000
  [fuzz_presets_file]=200000
  [fuzz_archive_reader]=10000
  [fuzz_image_codecs]=10000
  [fuzz_module_text]=800000
  [fuzz_mdl_module_text]=20000
  [fuzz_rsdk_modules]=60000
)
# Longest first (as measured in CI mode), so that the last one to start is
# a short one and the targets share the processors evenly to the end. The
# image codecs decode whole images per input (about 80 inputs a second):
# their 10,000 inputs keep them within the budget above.
all_targets=(
  fuzz_image_codecs
  fuzz_presets_file
  fuzz_package_reader
  fuzz_rsdk_modules
  fuzz_graph_controllers
  fuzz_module_text
  fuzz_archive_reader
  fuzz_mdl_module_text
)
if [ -n "${KESTRUNE_FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$KESTRUNE_FUZZ_TARGETS"
  for target in "${targets[@]}"; do
    if [ -z "${explore_runs[$target]:-}" ]; then
      echo "fuzz: unknown target $target (known: ${all_targets[*]})" >&2
      exit 2
    fi
  done
else
  targets=("${all_targets[@]}")
fi
if [ -n "$seconds" ]; then
  seed="${KESTRUNE_FUZZ_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}"
  [ "$seed" = "0" ] && seed=1
else
  seed="${KESTRUNE_FUZZ_SEED:-1}"
fi

. "$root/scripts/ccache-env.sh"
configure OFF
jobs="${KESTRUNE_JOBS:-$(nproc)}"
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}" >&2

# Every seed of a target, one path a line, sorted by path (bytewise).
seeds_of() {
  local target="$1"
  {
    if [ -d "$root/fuzz/seeds/$target" ]; then
      find "$root/fuzz/seeds/$target" -type f
    fi
    case "$target" in
      fuzz_package_reader | fuzz_graph_controllers | fuzz_presets_file)
        find "$root/tests/corpus" -maxdepth 1 -type f -name '*.mvx'
        find "$root/tests/mdldata/packages" -maxdepth 1 -type f -name '*.mvx'
        find "$root/fuzz/seeds" -maxdepth 1 -type f
        find "$root/examples" -mindepth 2 -maxdepth 2 -type f -name '*.mvx'
        ;;
      fuzz_mdl_module_text | fuzz_rsdk_modules)
        find "$root/fuzz/seeds/mdl-modules" -type f
        ;;
    esac
  } | LC_ALL=C sort -u
}

# Runs one target: the replay of its seeds, then the exploration, in one
# libFuzzer run on a corpus of its own; its report goes to
# fuzz-work/<target>/result. The seeds are handed over through numbered
# links in their sorted order (libFuzzer then stably sorts them by size):
# the order does not depend on how a file system lists a folder. Status 1:
# the replay failed (or the exploration, in developer mode); 2: only the
# exploration found something.
fuzz_one() {
  local target="$1" work="$build/fuzz-work/$1"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$work/artifacts" "$work/seeds"
  local list="$work/seeds.list" count=0 largest=65536 seed_file size artifact digest
  : >"$list"
  while IFS= read -r seed_file; do
    size="$(stat -L -c %s "$seed_file")"
    # libFuzzer runs the empty input first in any case, and takes no empty
    # seed file.
    [ "$size" -eq 0 ] && continue
    [ "$size" -gt "$largest" ] && largest="$size"
    count=$((count + 1))
    ln -s "$seed_file" "$work/seeds/$(printf '%06d' "$count")"
    printf '%s\n' "$seed_file" >>"$work/seeds.paths"
  done < <(seeds_of "$target")
  if [ "$count" -eq 0 ]; then
    echo "fuzz: $target has no seeds" >"$work/result"
    return 1
  fi
  # One line of comma-separated paths, without an end of line (which
  # libFuzzer would take as part of the last path).
  (cd "$work/seeds" && ls | LC_ALL=C sort | sed "s|^|$work/seeds/|" | paste -sd, - | tr -d '\n') >"$list"

  # libFuzzer counts the replay in its runs: the empty input, then every
  # seed. A seed longer than the longest mutated input would be cut.
  local bound exploration
  if [ -n "$seconds" ]; then
    bound=(-max_total_time="$seconds")
    exploration="seed $seed, ${seconds}s"
  else
    local runs="${KESTRUNE_FUZZ_RUNS:-${explore_runs[$target]}}"
    bound=(-runs=$((count + 1 + runs)))
    exploration="seed $seed, $runs inputs"
  fi
  local status=0 started=$SECONDS
  (cd "$work" && QT_HASH_SEED=0 "$build/fuzz/$target" -seed="$seed" "${bound[@]}" -seed_inputs="@$list" \
      -shuffle=0 -reload=0 -timeout=20 -rss_limit_mb=4096 -max_len="$largest" -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/" "$work/corpus" >"$work/fuzz.log" 2>&1) || status=$?

  local inited done_line replayed
  inited="$(grep -m1 -E '^#[0-9]+[[:space:]]+INITED' "$work/fuzz.log" | sed -E 's/^#[0-9]+[[:space:]]+INITED //' || true)"
  # Every seed must have been replayed: a seed libFuzzer could not read
  # would pass unseen.
  replayed="$(sed -n -E 's/^INFO: seed corpus: files: ([0-9]+) .*/\1/p' "$work/fuzz.log" | head -n 1)"
  if [ -n "$inited" ] && [ "$replayed" != "$count" ]; then
    {
      echo "fuzz: $target replayed ${replayed:-no} seeds of $count"
      echo "fuzz: $target FAILED in the replay of its seeds"
    } >"$work/result"
    return 1
  fi
  done_line="$(grep -E '^#[0-9]+[[:space:]]+DONE' "$work/fuzz.log" | tail -n 1 | sed -E 's/^#[0-9]+[[:space:]]+DONE //' || true)"
  local stats
  stats="$(grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb):' "$work/fuzz.log" | tr '\n' ' ' || true)"
  {
    if [ "$status" -eq 0 ]; then
      echo "fuzz: $target: replay of $count seeds: ${inited:-?}"
      echo "fuzz: $target: exploration ($exploration): ${done_line:-?} $stats"
      echo "fuzz: $target passed in $((SECONDS - started))s"
    elif [ -z "$inited" ]; then
      tail -n 60 "$work/fuzz.log"
      for artifact in "$work"/artifacts/*; do
        [ -f "$artifact" ] || continue
        digest="$(sha1sum <"$artifact" | cut -c1-40)"
        while IFS= read -r seed_file; do
          if [ "$(sha1sum <"$seed_file" | cut -c1-40)" = "$digest" ]; then
            echo "fuzz: $target: the seed ${seed_file#"$root"/} fails"
          fi
        done <"$work/seeds.paths"
      done
      echo "fuzz: $target FAILED in the replay of its seeds"
      return 1
    else
      tail -n 60 "$work/fuzz.log"
      echo "fuzz: $target: replay of $count seeds: $inited"
      # The reproducer itself, for a machine whose files are out of reach.
      for artifact in "$work"/artifacts/*; do
        if [ -f "$artifact" ] && [ "$(stat -c %s "$artifact")" -le 4096 ]; then
          echo "fuzz: $target: $(basename "$artifact") in base64:"
          base64 -w 76 <"$artifact"
        fi
      done
      if [ -n "$seconds" ]; then
        echo "fuzz: $target FAILED in the exploration ($exploration), reproducer in $work/artifacts/"
        return 1
      fi
      echo "fuzz: $target: the exploration ($exploration) found the input in $work/artifacts/;" \
        "not part of the verdict (see the top of scripts/fuzz.sh)"
      return 2
    fi
  } >"$work/result"
}

# The targets run side by side, `jobs` at a time; each prints its report
# when it ends, and the run fails when the replay of one of them failed.
failed=0
found=0
running=0
finish_one() {
  local status=0
  wait -n || status=$?
  running=$((running - 1))
  case "$status" in
    0) ;;
    2) found=1 ;;
    *) failed=1 ;;
  esac
}
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    finish_one
  fi
  ( status=0; fuzz_one "$target" || status=$?; cat "$build/fuzz-work/$target/result"; exit $status ) &
  running=$((running + 1))
done
while [ "$running" -gt 0 ]; do
  finish_one
done
if [ "$found" -ne 0 ] && [ "$failed" -eq 0 ]; then
  echo "fuzz: passed (the replay); the exploration found inputs worth a look, see above"
fi
exit $failed

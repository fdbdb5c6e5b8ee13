#!/usr/bin/env bash
# Counts the instructions of each timed case of the linearity benchmarks at N
# and at 10N under callgrind, and prints their ratio beside the time limit
# (12 unless the case names another). Instruction counts do not depend on the machine's caches or on its
# load: a ratio near 10 says the work is linear, whatever the clock says.
# Beside them it prints the wall time of the same timed regions, the best of
# a few plain runs at N and at 10N taken in turns, and that ratio: work that
# is linear in instructions but not in time (cache misses over scattered
# memory, page faults, allocation patterns) shows there. Read the times on
# a quiet machine; the load average is printed first.
#
# Usage: bench/instruction-ratios.sh [CASE-PATTERN]
#   KESTRUNE_BUILD_DIR   the build folder (default: build)
#   KESTRUNE_WALL_RUNS   plain runs per size for the wall time (default 3;
#                        0 leaves the times out)
# The benchmarks must be built (scripts/build.sh builds them); valgrind must
# be installed (scripts/install-deps.sh installs it).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${KESTRUNE_BUILD_DIR:-$root/build}"
pattern="${1:-}"
wallRuns="${KESTRUNE_WALL_RUNS:-3}"
if ! [[ "$wallRuns" =~ ^[0-9]+$ ]]; then
  echo "KESTRUNE_WALL_RUNS must be a number of runs (0 leaves the times out), not '$wallRuns'" >&2
  exit 2
fi

if ! command -v valgrind >/dev/null; then
  echo "valgrind is not installed: run scripts/install-deps.sh" >&2
  exit 1
fi

# benchmark  case  N  [limit]
cases=(
  "core_watcher folder-event 1000 15"
  "core_saves save-into-full-folder 1000"
  "core_saves save-into-full-folder-named 1000"
  "file_tree list-chain 1000 15"
  "file_tree remove-chain 1000 15"
  "file_tree copy-chain 1000 15"
  "file_tree copy-lattice 100 15"
  "data many-moves 2000"
  "data spread-moves 2000"
  "data erase-last 2000 15"
  "data erase-first 2000 15"
  "data erase-spread 2000 15"
  "data delete-tree 2000"
  "data delete-chain 2000"
  "data erase-chain 2000"
  "module_graph all 2000"
  "module_graph rename-inputs 1000"
  "module_graph expose-one-name 1000"
  "module_graph annotations-build 1000 15"
  "module_graph annotations-insert 1000 15"
  "module_graph wide-node 1000"
  "module_graph wide-plugin-node 1000"
  "module_graph chain-build 300 15"
  "module_graph remove-instanced-inputs 300 15"
  "module_graph remove-instanced-outputs-at-once 300"
  "mvx_plugin_desc follow 100"
  "mdl_graph expose 500"
  "mdl_graph instance-wide 1000"
  "mdl_graph expose-one-name 300 15"
  "mdl_nodes dot-chain 1000"
  "mdl_nodes array-regenerate 1000"
  "graph_controller build 2000"
  "graph_controller remove 2000"
  "graph_controller both 2000"
  "graph_controller remove-pinned 1000 15"
  "graph_controller remove-pinned-spread 1000 15"
  "graph_controller remove-pinned-at-once 1000 15"
  "referenced_resource many-referencers 1000 15"
  "deep_walks notifier 2000 15"
  "deep_walks url-attributes 2000 15"
  "deep_walks data-access 2000 15"
  "deep_walks affected-paths 2000 15"
  "deep_walks item-index 2000 15"
  "instance_resolution chain-build 500"
  "instance_resolution nested-variable 500"
  "instance_resolution many-instances 1000"
  "connector_lookup replace-inputs 1000"
  "connector_lookup replace-linked-inputs 1000"
  "connector_lookup function-inputs 1000"
  "connector_lookup rename-function-inputs 300 15"
  "graph_interface input-identifier 1000"
  "graph_interface input-value-identifier 1000"
  "graph_interface mirror-construction 1000"
  "graph_interface mirror-append 1000"
  "graph_interface append-unfollowed 1000"
  "unique_identifier name-while-adding 1000"
  "unique_identifier name-among-taken 1000"
  "unique_keys inputs-named-alike 300 15"
  "unique_keys outputs-named-alike 300 15"
  "unique_keys inputs-renamed-alike 300 15"
  "unique_keys instance-outputs 1000 15"
  "unique_keys input-values-named-alike 300 15"
  "instanced_interface remove-instanced-outputs 300 15"
  "instanced_interface remove-instanced-inputs 300 15"
  "instanced_interface remove-instanced-outputs-one-by-one 300 15"
  "instanced_interface rename-instanced-outputs 300 15"
  "instanced_interface rename-instanced-outputs-shuffled 300 15"
  "instanced_interface rename-instanced-outputs-several 300 15"
  "instanced_interface rename-instanced-inputs 300 15"
  "instanced_interface add-instanced-outputs 300 15"
  "instanced_interface add-instanced-inputs 300 15"
  "instanced_interface remove-instanced-inputs-one-by-one 300 15"
  "instanced_interface add-instanced-inputs-in-front 300 15"
  "instanced_interface remove-instanced-inputs-from-front 300 15"
  "instanced_interface remove-instanced-inputs-from-back 300 15"
  "instanced_interface rename-instanced-inputs-several 300 15"
  "instanced_interface label-instanced-inputs 300 15"
  "instanced_interface rename-over-stale-bridgings 2000"
  "instanced_interface rename-onto-stale-bridgings 2000"
  "instanced_interface add-beside-stale-bridgings 2000"
  "instanced_interface remove-beside-stale-bridgings 2000"
  "instanced_interface rename-back-and-forth-beside-stale-bridgings 2000"
  "instanced_interface add-instanced-outputs-beside-inputs 300 15"
  "instanced_interface remove-instanced-outputs-from-front-beside-inputs 300 15"
  "instanced_interface move-instanced-outputs-beside-inputs 300 15"
  "instanced_interface rename-instanced-outputs-beside-inputs 300 15"
  "instanced_interface move-instanced-inputs-beside-outputs 100 15"
  "parameter_edit set-new-constants 1000"
  "parameter_edit change-constants 1000"
  "parameter_edit drive-by-input 1000"
  "parameter_edit build-controllers 1000"
  "bulk_commands instantiate 400"
  "bulk_commands instantiate-value-inputs 4000 15"
  "bulk_commands export-chain 1500 15"
  "bulk_commands load-instances 4000"
  "bulk_commands export-udim 100"
  "bulk_commands insert-presets 4000"
  "bulk_commands insert-preset-inputs 4000"
  "bulk_commands merge-instances 100 15"
  "bulk_commands merge-edits 100 15"
  "bulk_commands remove-outputs-shuffled 1000 15"
  "bulk_commands set-default-values-front 4000 15"
  "bulk_commands set-default-values-back 4000 15"
  "bulk_commands set-default-values-middle 4000 15"
  "bulk_commands remove-outputs-front 1000 15"
  "bulk_commands remove-outputs-back 1000 15"
  "bulk_commands remove-outputs-middle 1000 15"
  "bulk_commands switch-to-constants-front 1000 15"
  "bulk_commands switch-to-constants-back 1000 15"
  "bulk_commands switch-to-constants-middle 1000 15"
  "bulk_commands connect-inputs-front 1000 15"
  "bulk_commands connect-inputs-back 1000 15"
  "bulk_commands connect-inputs-middle 1000 15"
  "bulk_commands hide-parameters-front 1000 15"
  "bulk_commands hide-parameters-back 1000 15"
  "bulk_commands hide-parameters-middle 1000 15"
  "bulk_commands remove-presets-front 1000 15"
  "bulk_commands remove-presets-back 1000 15"
  "bulk_commands remove-presets-middle 1000 15"
  "bulk_commands remove-outputs-instanced-front 1000 15"
  "bulk_commands remove-outputs-instanced-back 1000 15"
  "bulk_commands remove-outputs-instanced-middle 1000 15"
  "bulk_commands remove-presets-instanced-front 1000 15"
  "bulk_commands remove-presets-instanced-back 1000 15"
  "bulk_commands remove-presets-instanced-middle 1000 15"
  "bulk_commands connect-images-front 300 15"
  "bulk_commands connect-images-back 300 15"
  "bulk_commands connect-images-middle 300 15"
  "bulk_commands connect-images-instanced-front 300 15"
  "bulk_commands connect-images-instanced-back 300 15"
  "bulk_commands connect-images-instanced-middle 300 15"
  "bulk_commands insert-preset-files-front 300 15"
  "bulk_commands insert-preset-files-back 300 15"
  "bulk_commands insert-preset-files-middle 300 15"
  "bulk_commands update-inputs-front 300 15"
  "bulk_commands update-inputs-back 300 15"
  "bulk_commands update-inputs-middle 300 15"
  "bulk_commands edit-inputs-front 300 15"
  "bulk_commands edit-inputs-back 300 15"
  "bulk_commands edit-inputs-middle 300 15"
  "bulk_commands export-inputs-front 300 15"
  "bulk_commands export-inputs-back 300 15"
  "bulk_commands export-inputs-middle 300 15"
  "bulk_commands info-inputs-front 300 15"
  "bulk_commands info-inputs-back 300 15"
  "bulk_commands info-inputs-middle 300 15"
  "bulk_commands aliases-front 300 15"
  "bulk_commands aliases-back 300 15"
  "bulk_commands aliases-middle 300 15"
  "bulk_commands preserve-aliases-front 300 15"
  "bulk_commands preserve-aliases-back 300 15"
  "bulk_commands preserve-aliases-middle 300 15"
  "value_text float-list 100000"
  "value_text float3-list 100000"
  "module_desc property-front 10000"
  "module_desc enum-lookup 10000"
  "module_desc typelist-add 10000"
  "signal connect-drop 100000"
  "signal connect-all-drop-shuffled 100000"
  "mdl_text print-floats 100000"
  "mdl_text parse-floats 100000"
  "mdl_text print-float3 30000"
  "mdl_text parse-float3 30000"
  "mdl_module import-lookup 500"
  "mdl_module import-chain 10000 15"
  "mdl_types struct-types 2000 15"
  "mdl_types array-constructor 10000 15"
  "mdl_types sized-array 10000 15"
  "mdl_types annotation-uses 2000 15"
  "mdl_types deep-struct 6 15"
  "module_saver save-embedded 200"
  "module_saver fix-names 2000 15"
  "module_saver embed-chain 1000"
  "module_saver embed-wide 1000"
  "module_saver move-same-names 200 15"
  "scene_instances attach-detach 1000"
  "mdl_instances release-proxies 1000"
  "mdl_instances parameter-paths 500"
  "mdl_instances set-arguments 200 15"
  "mdl_instances reset-arguments 200 15"
  "mdl_instances clone 200 15"
  "usd_stage define 2000"
  "usd_stage walk-bounds 2000"
  "usd_stage subset-for-face 10000"
  "usd_stage edit-among-stages 300 15"
  "usd_stage remove-siblings 5000 15"
  "usd_stage define-in-one-block 5000 15"
  "usd_stage add-references 2000 15"
  "usd_stage compose-references 2000 15"
  "usd_standin deep-namespace 1000 15"
  "usd_standin deep-reference 1000 15"
  "usd_standin deep-custom-data 1000 15"
  "usd_standin deep-xforms 1000 15"
  "usd_standin deep-connections 1000 15"
  "usd_standin deep-payload 1000 15"
  "usd_standin one-prim-references 200 15"
  "usd_standin one-prim-payloads 200 15"
  "usd_standin sublayer-references 200 15"
  "usd_standin sublayers-inserted 200 15"
  "usd_standin sublayers-middle 200 15"
  "usd_standin sublayers-random 200 15"
  "usd_standin sublayers-random-nested 200 15"
  "usd_standin sublayers-referenced 200 15"
  "usd_standin sublayers-removed-by-name 200 15"
  "usd_standin sublayers-nested-middle 200 15"
  "usd_standin sublayers-middle-unresolved 200 15"
  "usd_standin sublayers-spread-unresolved 200 15"
  "usd_standin sublayers-random-unresolved 200 15"
  "usd_standin sublayers-repeated-unresolved 200 15"
  "usd_standin sublayers-nested-unresolved 200 15"
  "usd_standin sublayers-layer-twice 200 15"
  "usd_standin sublayers-relisted-back 200 15"
  "usd_standin sublayers-nested-back 200 15"
  "usd_standin sublayers-relisted-front 200 15"
  "usd_standin set-arcs-growing 200 15"
  "usd_standin sublayer-shared-payloads 200 15"
  "usd_standin front-and-back-arcs 200 15"
  "usd_standin middle-out-removals 200 15"
  "usd_standin stronger-shares-arcs 200 15"
  "usd_standin long-other-records 200 15"
  "usd_standin stronger-explicit 200 15"
  "usd_standin middle-insertions 200 15"
  "usd_standin random-arcs 200 15"
  "usd_standin middle-payloads 200 15"
  "usd_standin stronger-shares-in-add-order 200 15"
  "usd_standin stronger-appends-shared 200 15"
  "usd_standin long-records-in-add-order 200 15"
  "usd_standin long-records-append-shared 200 15"
  "usd_standin alternating-records 200 15"
  "usd_standin stronger-takes-over 200 15"
  "usd_standin stronger-lists-all 200 15"
  "usd_standin diamond-references 6 15"
  "usd_standin shared-library-references 50 15"
  "usd_standin offset-references 200 15"
  "usd_standin two-stack-references 200 15"
  "usd_standin first-payloads 200 15"
  "usd_standin own-layer-stack 200 15"
  "usd_standin diamond-cycles 200"
  "usd_standin shared-layer-edits 200"
  "blocked_lists worn-blocks 8000 15"
  "blocked_lists list-op-applied-whole 300 15"
  "blocked_lists list-op-offsets 300 15"
  "shader_plugin_desc nodes 200"
  "shader_plugin_desc wide-node 2000"
  "material_mgr scan 2000"
  "material_mgr prims-by-id 2000"
  "material_mgr instances 100"
  "material_mgr same-name-ids 100 15"
  "scene_entities chain 1000"
  "scene_entities mesh-entities 1000"
  "scene_entities subtree-reads 1000"
  "root_scene_sync layer-entities 500"
  "root_scene_sync same-named-lights 1000 15"
  "root_scene_sync remove-sharing-child 100"
  "root_scene_sync shared-path-teardown 100"
  "root_scene_sync child-mesh-entities 100"
  "root_scene_sync instance-lookups 100"
  "root_scene_sync add-remove-children 50 15"
  "root_scene_sync remove-children-middle-out 50 15"
  "root_scene_sync add-remove-children-shared-asset 50 15"
  "scene_structure prim-descendants 200 15"
  "scene_structure remove-empty-parents 200 15"
  "scene_structure shader-upstream 1000 15"
  "scene_structure shader-copy 200 15"
  "scene_structure shader-delete 1000 15"
  "scene_structure child-removals 1000 15"
  "scene_structure entity-removals 5000 15"
  "scene_structure entity-removals-listed-twice 5000 15"
  "scene_structure entities-by-index 1000 15"
  "scene_structure scene-info 1000 15"
  "scene_structure new-versions 1000 15"
  "mesh_preparation prepare-for-usd 100000"
  "mesh_preparation one-face 10000 15"
  "mesh_preparation one-face-convex 10000 15"
  "mesh_preparation one-face-comb 10000 15"
  "mesh_preparation one-face-crossing 10000 15"
  "mesh_preparation one-face-collinear 10000 15"
  "mesh_preparation one-face-coincident 10000 15"
  "hostile_images jpeg-repeated-scans 1000 15"
  "hostile_images jng-chunks 1000 15"
  "hostile_images jpeg-exif-between-scans 100 15"
  "hostile_images sun-raster-runs 1000 15"
  "hostile_images xbm-defines-on-one-line 10000 15"
  "hostile_images xbm-define-lines 10000 15"
  "hostile_images tiff-jpeg-strips 1000 15"
  "hostile_images tiff-jpeg-strips-one-stream 100 15"
  "hostile_images psd-thumbnail-chain 1000 15"
  "hostile_images dng-tile-repeated-scans 1000 15"
  "hostile_images dng-tiles-of-their-own 100 15"
  "hostile_images jpeg-arithmetic-progression 2560 15"
  "archive_hostile damaged-solid 100 15"
  "archive_hostile cut-solid 100 15"
  "archive_hostile cut-folders 300 15"
  "archive_hostile many-folders 2000 15"
  "archive_hostile compiled-graphs 1000 15"
  "archive_hostile compiled-preset-inputs 300 15"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Instructions counted in the timed regions of one run.
count() {
  local binary="$1" name="$2" size="$3"
  valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$work/out" \
    "$binary" "--once=$name:$size" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    return 1
  }
  number "$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/err" | tail -1)" \
    "$binary --once=$name:$size under callgrind printed no instruction count"
}

# Seconds of the timed regions of one plain run.
seconds() {
  local binary="$1" name="$2" size="$3"
  "$binary" "--once=$name:$size" >/dev/null 2>"$work/err" || {
    cat "$work/err" >&2
    return 1
  }
  number "$(sed -n 's/^timed seconds: \([0-9.]*\)$/\1/p' "$work/err" | tail -1)" \
    "$binary --once=$name:$size printed no timed seconds"
}

# The number read from a run's output; a run that printed none fails.
number() {
  if [ -z "$1" ]; then
    echo "$2" >&2
    return 1
  fi
  echo "$1"
}

# The least of two numbers (either may be empty).
least() {
  awk -v a="$1" -v b="$2" 'BEGIN { if (a == "" || (b != "" && b + 0 < a + 0)) print b; else print a }'
}

if [ "$wallRuns" -gt 0 ]; then
  echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) (wall time: best of $wallRuns runs at each size)"
fi
printf '%-20s %-24s %14s %16s %7s' benchmark case "instr. at N" "instr. at 10N" ratio
[ "$wallRuns" -gt 0 ] && printf ' %11s %11s %7s' "ms at N" "ms at 10N" ratio
printf '\n'

for entry in "${cases[@]}"; do
  read -r bench name size limit <<<"$entry"
  limit="${limit:-12}"
  [[ -n "$pattern" && "$bench $name" != *$pattern* ]] && continue
  binary="$build/bench/bench_$bench"
  if [ ! -x "$binary" ]; then
    echo "$binary is not built" >&2
    exit 1
  fi
  small="$(count "$binary" "$name" "$size")"
  large="$(count "$binary" "$name" "$((size * 10))")"
  ratio="$(awk -v a="$small" -v b="$large" 'BEGIN { if (a > 0) printf "%.2f", b / a; else print "-" }')"
  printf '%-20s %-24s %14s %16s %7s' "$bench" "$name" "$small" "$large" "$ratio"
  if [ "$wallRuns" -gt 0 ]; then
    # N and 10N in turns, so that a change of the machine's load reaches both.
    fast="" slow=""
    for ((run = 0; run < wallRuns; ++run)); do
      # Each run on its own line: a failed run ends the script.
      measured="$(seconds "$binary" "$name" "$size")"
      fast="$(least "$fast" "$measured")"
      measured="$(seconds "$binary" "$name" "$((size * 10))")"
      slow="$(least "$slow" "$measured")"
    done
    awk -v a="$fast" -v b="$slow" \
      'BEGIN { r = "-"; if (a > 0) r = sprintf("%.2f", b / a); printf " %11.3f %11.3f %7s", a * 1000, b * 1000, r }'
  fi
  printf ' (time limit %s)\n' "$limit"
done

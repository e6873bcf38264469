#!/usr/bin/env bash
# Runs the fuzz targets of a VX_FUZZ build side by side, each for a fixed time or number of
# inputs, and prints one line per target: inputs run, inputs per second, peak memory, crashes.
#
#   fuzz/run.sh BUILD_DIR [TARGET...]          (all targets when none are named)
#   FUZZ_SECONDS=120 FUZZ_RUNS=10000000 FUZZ_JOBS=9 fuzz/run.sh build-fuzz
#
# Limits: no input may take over a second, allocate over 256 MB at once or grow the process
# over 256 MB. Corpora grow in BUILD_DIR/fuzz-corpus/<target> (seeded from fuzz/seeds and the
# game's own data files); crashing inputs land in BUILD_DIR/fuzz-artifacts/<target>.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:?usage: fuzz/run.sh BUILD_DIR [TARGET...]}
shift
SECONDS_EACH=${FUZZ_SECONDS:-120}
RUNS=${FUZZ_RUNS:-10000000}
JOBS=${FUZZ_JOBS:-9}
ALL=(json prefs gzip script scenario units army levels soldier_body sandbox_items scene_data shared_battle terrain_file)
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=("${ALL[@]}")
DATA=content/data

# seeds TARGET: the real files a target starts from.
seeds() {
  case $1 in
    json) echo fuzz/seeds/json/* $DATA/soldier_body.json $DATA/armies/*.json content/scenarios/*.json fuzz/seeds/levels/chapter1_1.json ;;
    prefs) echo fuzz/seeds/prefs/* ;;
    gzip) echo fuzz/seeds/gzip/* ;;
    script) echo fuzz/seeds/script/* ;;
    scenario) echo content/scenarios/*.json ;;
    units) echo fuzz/seeds/units/* ;;
    army) echo $DATA/armies/*.json ;;
    levels) echo fuzz/seeds/levels/* ;;
    soldier_body) echo $DATA/soldier_body.json ;;
    terrain_file) echo fuzz/seeds/gzip/* fuzz/seeds/terrain_file/* ;;
    sandbox_items) echo fuzz/seeds/sandbox_items/* ;;
    scene_data) echo fuzz/seeds/scene_data/* ;;
    shared_battle) echo fuzz/seeds/shared_battle/* ;;
  esac
}
# binary TARGET: where the build puts it (the terrain reader's target lives with its tests).
binary() {
  case $1 in
    terrain_file) echo "$BUILD/tests/fuzz/fuzz_$1" ;;
    *) echo "$BUILD/fuzz/fuzz_$1" ;;
  esac
}
# max_len TARGET: room for the largest real file and some growth.
max_len() {
  case $1 in
    units|terrain_file|shared_battle) echo 16384 ;;
    *) echo 8192 ;;
  esac
}

run_one() {
  local t=$1
  local bin corpus=$BUILD/fuzz-corpus/$t art=$BUILD/fuzz-artifacts/$t dict=$BUILD/fuzz-dict/$t.dict
  bin=$(binary "$t")
  corpus=$BUILD/fuzz-corpus/$t art=$BUILD/fuzz-artifacts/$t dict=$BUILD/fuzz-dict/$t.dict
  mkdir -p "$corpus" "$art" "$(dirname "$dict")"
  for f in $(seeds "$t"); do cp -n "$f" "$corpus/seed-$(basename "$f")"; done
  # JSON syntax for every JSON reader, the target's own words, and the field names of the real
  # files it starts from.
  : > "$dict"
  case $t in gzip|terrain_file|shared_battle) cat fuzz/dict/gzip.dict >> "$dict" ;; *) cat fuzz/dict/json.dict >> "$dict" ;; esac
  [ "$t" != gzip ] && [ -f fuzz/dict/$t.dict ] && cat fuzz/dict/$t.dict >> "$dict"
  if [ "$t" != gzip ] && [ "$t" != prefs ] && [ "$t" != terrain_file ] && [ "$t" != shared_battle ]; then
    cat $(seeds "$t") | grep -oE '"[A-Za-z_][A-Za-z_0-9]{0,30}"' | sort -u | sed 's/"/\\"/g; s/.*/"&"/' >> "$dict"
  fi
  # ASan's quarantine of freed memory (256 MB by default) would count against the memory limit;
  # a smaller one still catches a use after free of recent memory.
  ASAN_OPTIONS=quarantine_size_mb=32:malloc_context_size=20 \
  "$bin" "$corpus" -dict="$dict" -max_len="$(max_len "$t")" -rss_limit_mb=256 -malloc_limit_mb=256 -timeout=1 \
    -max_total_time="$SECONDS_EACH" -runs="$RUNS" -print_final_stats=1 -artifact_prefix="$art/" \
    > "$BUILD/fuzz-$t.log" 2>&1
  echo $? > "$BUILD/fuzz-$t.rc"
}

for t in "${TARGETS[@]}"; do
  [ -x "$(binary "$t")" ] || { echo "fuzz: no target $(binary "$t") (build with -DVX_FUZZ=ON)"; exit 2; }
done
running=0
for t in "${TARGETS[@]}"; do
  run_one "$t" &
  running=$((running + 1))
  if [ $running -ge "$JOBS" ]; then wait -n; running=$((running - 1)); fi
done
wait

status=0
printf '%-14s %12s %10s %9s %8s\n' target inputs inputs/s peak_MB crashes
for t in "${TARGETS[@]}"; do
  log=$BUILD/fuzz-$t.log
  stat() { grep -oE "stat::$1: *[0-9]+" "$log" | grep -oE '[0-9]+$' | tail -1; }
  runs=$(stat number_of_executed_units)
  speed=$(stat average_exec_per_sec)
  peak=$(stat peak_rss_mb)
  crashes=$(find "$BUILD/fuzz-artifacts/$t" -type f | wc -l)
  printf '%-14s %12s %10s %9s %8s\n' "$t" "${runs:-0}" "${speed:-0}" "$peak" "$crashes"
  if [ "$(cat "$BUILD/fuzz-$t.rc")" != 0 ] || [ "$crashes" != 0 ]; then
    status=1
    echo "  $t: see $log and $BUILD/fuzz-artifacts/$t/"
  fi
done
exit $status

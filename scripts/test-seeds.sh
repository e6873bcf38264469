#!/usr/bin/env bash
# Runs the scene-level battle suites once per random seed (VEXILLA_TEST_SEED) and lists the
# tests that fail for some seed. CTest runs them with one fixed seed; this loop is for checking
# that a test measures the behaviour and not the luck of that seed.
#   scripts/test-seeds.sh [FIRST [LAST]] [-- gtest options]
# Environment: BUILD (default: build), SUITES (test binaries below BUILD/tests, space separated).
set -u
cd "$(dirname "$0")/.."
first=${1:-1}
last=${2:-60}
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift
build=${BUILD:-build}
suites=${SUITES:-"game/battle/test_game_battle game/core/test_game_core game/screen/test_game_screen game/scale/test_game_scale_battle"}
for suite in $suites; do
    if [ ! -x "$build/tests/$suite" ]; then
        echo "test-seeds: no test binary $build/tests/$suite (build first)" >&2
        exit 2
    fi
done
failed=0
for seed in $(seq "$first" "$last"); do
    for suite in $suites; do
        if ! out=$(VEXILLA_TEST_SEED=$seed "$build/tests/$suite" --gtest_brief=1 "$@" 2>&1); then
            failed=1
            echo "$out" | grep -E '^\[  FAILED  \] [A-Za-z]' | sed "s|^|seed $seed, $(basename "$suite"): |"
        fi
    done
done
if [ "$failed" = 0 ]; then echo "test-seeds: all passed for seeds $first to $last"; fi
exit "$failed"

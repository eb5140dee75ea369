#!/bin/sh
# Screenshots of the Expert View under Xvfb: the grid of a loop module and of
# the bus module, each editor open, the Fahrenheit range with Show all, and
# the progress window of a failed online write.
# Usage: tools/shot-expert-view.sh <build dir> <out folder>
set -e
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-expert-shots}" && cd "${2:-expert-shots}" && pwd)
CONFIGURATOR_SHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/tests/test_expert_forms" --gtest_filter='ExpertViewShots.*'
ls "$out"

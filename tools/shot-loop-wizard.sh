#!/bin/sh
# Screenshots of the ten screens of the loop configuration wizard under Xvfb:
# the sample four-loop module with loops 1 and 3 chosen, the range in
# Fahrenheit, screen 10 at the end of the pass; and the full sample's
# three-loop module (TCMTRI300000-1.png to -10.png), loop 1 as it stands.
# Usage: tools/shot-loop-wizard.sh <build dir> <out folder>
set -e
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-loop-wizard-shots}" && cd "${2:-loop-wizard-shots}" && pwd)
CONFIGURATOR_SHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/tests/test_wizards_forms" --gtest_filter='LoopWizardShots.*'
ls "$out"

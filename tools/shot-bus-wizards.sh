#!/bin/sh
# Screenshots of every screen of the six bus-module settings wizards under
# Xvfb, each opened on its sample bus interface (the DeviceNet wizard in the
# "Eu" variant), and of the Modbus TCP wizard holding the focus in an emptied
# octet box.
# Usage: tools/shot-bus-wizards.sh <build dir> <out folder>
set -e
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-bus-wizard-shots}" && cd "${2:-bus-wizard-shots}" && pwd)
CONFIGURATOR_SHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/tests/test_fieldbus_forms" --gtest_filter='BusWizardShots.*'
ls "$out"

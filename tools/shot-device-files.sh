#!/bin/sh
# Screenshots under Xvfb of the PLC product wizard's screens and of the
# device description dialog for each of the four fieldbus modules, each on
# its sample system, and of the dialog's warning without data assemblies.
# Usage: tools/shot-device-files.sh <build dir> <out folder>
set -e
build=$(cd "${1:-build}" && pwd)
out=$(mkdir -p "${2:-device-file-shots}" && cd "${2:-device-file-shots}" && pwd)
CONFIGURATOR_SHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/tests/test_devicefiles_forms" --gtest_filter='DeviceFileShots.*'
ls "$out"

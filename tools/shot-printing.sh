#!/bin/sh
# Screenshots of the summary, the page setup and the print preview under
# Xvfb, taken by the report window tests' screenshot case.
# Usage: tools/shot-printing.sh <build dir> <out folder>
#   writes summary.png, page-setup.png and preview.png into the folder
set -e
build=$(cd "${1:-build}" && pwd)
mkdir -p "${2:-shots}"
out=$(cd "${2:-shots}" && pwd)
xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb CONFIGURATOR_SHOTS="$out" \
  "$build/tests/test_reports_forms" --gtest_filter='Screenshots.*'

#!/bin/sh
# Screenshots of the send dialog's three screens during and after a send of
# the full sample configuration to the scripted test device, and of the read
# dialog's first screen and its third screen during and after reading that
# configuration back, after a read that fails and after one cancelled, taken
# under Xvfb by the dialog tests' shot mode.
# Usage: tools/shot-send.sh <build dir> <out prefix>
#   writes <out prefix>-send-1.png, -send-2.png, -send-3-sending.png,
#   -send-3-sent.png, -read-1.png, -read-3-reading.png, -read-3-read.png,
#   -read-3-failed.png and -read-3-cancelled.png
set -e
build=$(cd "${1:-build}" && pwd)
out=$(realpath -m "${2:-transfer}")
TRANSFER_SHOTS="$out" QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" \
  "$build/tests/test_transfer_forms" --gtest_filter=Dialog.Screenshots

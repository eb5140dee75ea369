#!/bin/sh
# Builds everything and runs every test, headless.
set -e
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
if [ -z "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
# Most tests wait on the line or on timers rather than compute: three at a
# time per core keep the cores busy.
cd build && ctest --output-on-failure -j"$(($(nproc) * 3))"

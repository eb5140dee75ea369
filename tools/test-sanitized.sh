#!/bin/sh
# Builds every test, forms included, with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan/ and runs them, headless. Any
# finding (a bad access, a leak, undefined behaviour) fails its test.
set -e
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCONFIGURATOR_SANITIZE=ON -DCONFIGURATOR_BENCH=OFF >/dev/null
cmake --build build-asan -j"$(nproc)"
if [ -z "$XDG_RUNTIME_DIR" ]; then
  XDG_RUNTIME_DIR="$(mktemp -d)"; chmod 700 "$XDG_RUNTIME_DIR"; export XDG_RUNTIME_DIR
fi
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Three suites at a time per core, as in tools/test.sh.
cd build-asan && ctest --output-on-failure -j"$(($(nproc) * 3))"

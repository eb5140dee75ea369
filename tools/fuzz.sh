#!/bin/sh
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each one for a while
# on its seeds from the sample installation.
#
#   tools/fuzz.sh [seconds per target, default 50] [target ...]
#
# The corpus of each target grows in build-fuzz/fuzz/corpus/<target>/; an
# input that shows a finding is kept in build-fuzz/fuzz/findings/ and the
# script ends non-zero after running every target. Run one input again with
#   build-fuzz/fuzz/<target> <file>
set -e
cd "$(dirname "$0")/.."
seconds=${1:-50}
[ $# -gt 0 ] && shift
targets="$*"
[ -z "$targets" ] && targets=$(ls fuzz/fuzz_*.cpp | sed 's|.*/||; s|\.cpp$||')

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DCONFIGURATOR_FUZZ=ON -DCONFIGURATOR_TESTS=OFF -DCONFIGURATOR_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzzers

cd build-fuzz/fuzz
mkdir -p corpus findings logs
rm -f logs/*.result

# One target's run; its outcome goes to logs/<target>.result.
run() {
  t=$1
  mkdir -p "corpus/$t"
  start=$(date +%s)
  if ./"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="findings/$t-" "corpus/$t" "seeds/$t" >"logs/$t.log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "logs/$t.log")
    echo "$t: no finding in $(($(date +%s) - start)) s, $runs inputs" >"logs/$t.result"
  else
    echo "FINDING" >"logs/$t.result"
  fi
}

# A target keeps one core busy: as many run at once as there are cores, each
# for the whole of its time.
jobs=$(nproc)
running=0
for t in $targets; do
  run "$t" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait
    running=0
  fi
done
wait

failed=""
passed=0
for t in $targets; do
  if [ "$(cat "logs/$t.result" 2>/dev/null)" != "FINDING" ] && [ -s "logs/$t.result" ]; then
    cat "logs/$t.result"
    passed=$((passed + 1))
  else
    echo "$t: FINDING (log build-fuzz/fuzz/logs/$t.log, input in build-fuzz/fuzz/findings/)"
    grep -E "ERROR|runtime error|SUMMARY|#[0-9]+ 0x" "logs/$t.log" | head -40
    failed="$failed $t"
  fi
done
echo "fuzz: $passed passed, $(echo $failed | wc -w) failed"
if [ -n "$failed" ]; then
  echo "Fuzz targets with findings:$failed"
  exit 1
fi

#!/bin/sh
# Fails when a C++ file of the repository is not formatted with its
# .clang-format; names each such file and shows what clang-format would change.
#   tools/check-format.sh            every tracked .cpp and .h file
#   tools/check-format.sh FILE ...   only these
# Mend with `clang-format -i FILE` (or `git clang-format` on a change).
set -e
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed"; exit 1; }
if [ $# -gt 0 ]; then files="$*"; else files=$(git ls-files '*.cpp' '*.h'); fi
# One run over every file; the files are named one by one only when it fails.
if echo "$files" | xargs clang-format --dry-run --Werror >/dev/null 2>&1; then
  echo "check-format: every file formatted"
  exit 0
fi
bad=0
for f in $files; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "not formatted: $f"
    clang-format "$f" | diff -u "$f" - | head -20 || true
    bad=$((bad + 1))
  fi
done
echo "check-format: $bad file(s) not formatted with .clang-format"
exit 1

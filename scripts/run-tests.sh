#!/usr/bin/env bash
# The whole test run: install what is missing, build, prepare the Wine prefix, run ctest under Xvfb.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export BUILD_DIR=${BUILD_DIR:-$root/build}
"$root/scripts/bootstrap.sh"
make -C "$root" build BUILD_DIR="$BUILD_DIR"
# The 32-bit configuration cannot run here, but it must keep compiling. It is built on one
# core at the lowest priority while the tests run, which mostly wait on Wine.
build32_log="$BUILD_DIR/build32.log"
nice -n 19 make -C "$root" build32 JOBS=1 >"$build32_log" 2>&1 &
build32_pid=$!
source "$root/scripts/wine-session.sh"
cd "$BUILD_DIR"
tests_rc=0
if ! ctest --output-on-failure --timeout 300 "$@"; then
  # A test that failed is run once more, so a passing rerun tells a passing-on-retry test
  # (a Wine start-up hiccup, a loaded machine) from a failing one; both are named at the end.
  failed=$(cut -d: -f2 Testing/Temporary/LastTestsFailed.log 2>/dev/null || true)
  echo "run-tests: running the failed tests once more:" $failed
  ctest --output-on-failure --timeout 300 --rerun-failed || tests_rc=$?
  if [ "$tests_rc" -eq 0 ]; then
    echo "run-tests: failed once, then passed when run again (look into them):" $failed
  else
    echo "run-tests: failed twice:" $(cut -d: -f2 Testing/Temporary/LastTestsFailed.log)
  fi
fi
build32_rc=0
wait "$build32_pid" || build32_rc=$?
if [ "$build32_rc" -ne 0 ]; then
  tail -n 40 "$build32_log"
  echo "run-tests: the 32-bit build failed (whole log: $build32_log)" >&2
  exit 1
fi
exit "$tests_rc"

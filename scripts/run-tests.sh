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
ctest --output-on-failure --timeout 300 "$@" || tests_rc=$?
build32_rc=0
wait "$build32_pid" || build32_rc=$?
if [ "$build32_rc" -ne 0 ]; then
  tail -n 40 "$build32_log"
  echo "run-tests: the 32-bit build failed (whole log: $build32_log)" >&2
  exit 1
fi
exit "$tests_rc"

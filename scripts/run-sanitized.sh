#!/usr/bin/env bash
# Runs the tests under AddressSanitizer+UBSan (default) or ThreadSanitizer: run-sanitized.sh [address|thread]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}
export VYX_BUILD_DIR=$root/build-$kind
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
# history_size=7: the stack of an earlier access (a sample's reader posting into Qt's event queue) is
# kept long enough to be restored, so that the suppressions can match it.
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 history_size=7 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt}
exec "$root/scripts/run-tests.sh" -DVYX_SANITIZE="$kind" -DCMAKE_BUILD_TYPE=Debug

#!/usr/bin/env bash
# Runs the tests under AddressSanitizer+UBSan (default) or ThreadSanitizer: run-sanitized.sh [address|thread]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-address}
export VYX_BUILD_DIR=$root/build-$kind
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1 second_deadlock_stack=1 suppressions=$root/scripts/tsan-suppressions.txt}
exec "$root/scripts/run-tests.sh" -DVYX_SANITIZE="$kind" -DCMAKE_BUILD_TYPE=Debug

#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VYX_BUILD_DIR).
# Extra arguments go to cmake's configure step (e.g. -DVYX_SANITIZE=address).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VYX_BUILD_DIR:-$root/build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S "$root" -B "$build" -DPython3_EXECUTABLE=/usr/bin/python3 "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"

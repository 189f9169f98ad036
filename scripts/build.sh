#!/usr/bin/env bash
# Configures and builds the project into build/ (or $VYX_BUILD_DIR).
# Extra arguments go to cmake's configure step (e.g. -DVYX_SANITIZE=address).
#   VYX_BUILD_TARGETS  builds only these targets (space-separated) instead of everything
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VYX_BUILD_DIR:-$root/build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# ccache reuses results of sources compiled with a precompiled header only with this sloppiness.
export CCACHE_SLOPPINESS=${CCACHE_SLOPPINESS:+$CCACHE_SLOPPINESS,}pch_defines,time_macros
# One build at a time in a folder (the README's two commands may start together).
mkdir -p "$build"
exec 9>"$build/.vyx-build.lock"
flock 9
cmake -S "$root" -B "$build" -DPython3_EXECUTABLE=/usr/bin/python3 "${launcher[@]}" "$@" >/dev/null
targets=()
for target in ${VYX_BUILD_TARGETS:-}; do targets+=(--target "$target"); done
cmake --build "$build" -j "$(nproc)" "${targets[@]}"

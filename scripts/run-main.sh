#!/usr/bin/env bash
# The main job: builds, then starts what exists on generated data.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
echo "built into ${VYX_BUILD_DIR:-$root/build}/out"

#!/usr/bin/env bash
# Installs the build and test dependencies from Debian's packages (Debian 12, as root).
# Idempotent: quiet and quick when everything is already there. Runs started at the same moment
# (the README's two commands) wait for each other on the package manager's lock; each one checks
# again what is missing once it holds the lock, so both succeed.
set -euo pipefail

PACKAGES=(
  cmake g++ make pkg-config ccache
  qtbase5-dev qttools5-dev libqt5designer5 libqt5svg5-dev fonts-dejavu-core
  libboost-dev libboost-program-options-dev libboost-thread-dev libboost-chrono-dev
  libboost-filesystem-dev libboost-system-dev libboost-regex-dev
  liblog4cplus-dev libprotobuf-dev protobuf-compiler libzmq3-dev cppzmq-dev
  libcfitsio-dev wcslib-dev liburiparser-dev libopentracing-dev zlib1g-dev
  libpyside2-dev libshiboken2-dev shiboken2
  python3-pyside2.qtcore python3-pyside2.qtgui python3-pyside2.qtwidgets
  pybind11-dev python3-dev python3-pytest python3-numpy xvfb xauth libx11-dev
  libgtest-dev libgmock-dev libclang-common-14-dev clang-format
)

# node and npm for the OPC UA test peer: Debian's, unless a node is installed already.
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
  PACKAGES+=(nodejs npm)
fi

# The OPC UA test peer (node-opcua from the npm registry, pinned by its package-lock.json):
# installed when node_modules is missing or older than the lock file.
install_opcua_peer() {
  local dir
  dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/platform/quib/opcua/tests/opcua-peer"
  if [ ! -d "$dir/node_modules" ] || [ "$dir/package-lock.json" -nt "$dir/node_modules" ]; then
    echo "install-deps: installing the OPC UA test peer (npm ci)"
    npm ci --prefix "$dir" --no-audit --no-fund >/dev/null
    touch "$dir/node_modules"
  fi
}

# Fills missing with the packages that are not installed.
find_missing() {
  missing=()
  local p
  for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
}

find_missing
if [ ${#missing[@]} -eq 0 ]; then
  install_opcua_peer
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install-deps: missing packages (${missing[*]}); run as root" >&2
  exit 1
fi

# One run at a time: a second run waits here, then finds what the first one installed.
exec 9>/var/lock/vyx-install-deps.lock
flock 9
find_missing
if [ ${#missing[@]} -eq 0 ]; then
  install_opcua_peer
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Other users of the package manager (unattended upgrades, a parallel apt run) hold its locks for
# a while: wait up to 10 minutes for them instead of failing.
lock_wait=(-o DPkg::Lock::Timeout=600)
apt-get "${lock_wait[@]}" update -qq
apt-get "${lock_wait[@]}" install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
install_opcua_peer

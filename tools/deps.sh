#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing. Run as root (or with sudo).
# Usage: tools/deps.sh [play|test]
set -euo pipefail
what="${1:-test}"
pkgs=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev
      libbox2d-dev libpugixml-dev libsqlite3-dev libglm-dev sox fonts-quicksand fonts-dejavu-core)
if [[ "$what" == test ]]; then
    pkgs+=(libgtest-dev libgmock-dev libbenchmark-dev libtweeny-dev clang clang-format libclang-rt-14-dev)
fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "Run as root to install: ${missing[*]}" >&2; exit 1; }
        SUDO=sudo
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

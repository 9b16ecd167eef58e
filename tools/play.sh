#!/usr/bin/env bash
# Builds the game and starts it in a window. Extra arguments go to the program (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh play
cmake -S . -B build/play -G Ninja -DCMAKE_BUILD_TYPE=Release -DVR_BUILD_TESTS=OFF -DVR_BUILD_BENCH=OFF
cmake --build build/play -j "$(nproc)"
exec build/play/app/vantor-run "$@"

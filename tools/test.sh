#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test; then the same suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, the browser build in headless Chromium, and a short
# fuzz run of every fuzz target (10 s each).
# The sources must be formatted as .clang-format says (clang-format -i on the file mends it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/deps.sh test
jobs="$(nproc)"

# The house style (.clang-format): every C and C++ file as clang-format writes it.
git ls-files -z '*.cpp' '*.h' '*.c' | xargs -0 clang-format --dry-run --Werror

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVR_WERROR=ON
cmake --build build/release -j "$jobs"
(cd build/release && ctest --output-on-failure -j "$jobs")

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVR_WERROR=ON -DVR_SANITIZE=ON -DVR_BUILD_BENCH=OFF
cmake --build build/asan -j "$jobs"
(cd build/asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")

# The browser build, played in headless Chromium (tools/web.sh --check).
bash tools/web.sh --check

if [[ -x fuzz/run.sh ]]; then
    bash fuzz/run.sh 50
fi
echo "All tests passed."

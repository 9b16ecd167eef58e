#!/bin/sh
# Builds the NRBF reader's fuzz target with clang++ (libFuzzer, ASan, UBSan) and runs it.
#   fuzz/run.sh DURATION [libFuzzer options...]
# DURATION in seconds. Exits non-zero when the build fails or the fuzzer finds a crash, a leak or a
# round-trip mismatch; the input that did it is left in the output folder as crash-*, leak-* or
# timeout-*. Output folder: $VR_FUZZ_DIR, or build-fuzz-nrbf beside this folder.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 DURATION [libFuzzer options...]" >&2
    exit 2
fi
duration=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${VR_FUZZ_DIR:-$root/build-fuzz-nrbf}
mkdir -p "$out/corpus"

${CXX_FUZZ:-clang++} -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Wall -Wextra -I"$root" "$here/nrbf_reader.cpp" "$root"/engine/nrbf/*.cpp -o "$out/nrbf_reader"

# New inputs go to the first folder; the committed seeds are only read.
exec "$out/nrbf_reader" -max_total_time="$duration" -max_len=2048 -timeout=10 -dict="$here/nrbf.dict" \
    -artifact_prefix="$out/" -print_final_stats=1 "$@" "$out/corpus" "$here/seeds"

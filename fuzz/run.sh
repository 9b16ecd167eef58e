#!/bin/sh
# Builds the fuzz targets with clang++ (libFuzzer, ASan, UBSan) and runs them: the save-file (NRBF)
# reader for DURATION seconds, then the slider data (XML) reader for $VR_FUZZ_XML_SECONDS (10).
#   fuzz/run.sh DURATION [libFuzzer options...]
# Exits non-zero when a build fails or a fuzzer finds a crash, a leak or a round-trip mismatch; the
# input that did it is left in the target's output folder as crash-*, leak-* or timeout-*. Output
# folders: $VR_FUZZ_DIR (NRBF) and $VR_FUZZ_XML_DIR, or build-fuzz-nrbf and build-fuzz-xml beside
# this folder.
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
xml_out=${VR_FUZZ_XML_DIR:-$root/build-fuzz-xml}
xml_duration=${VR_FUZZ_XML_SECONDS:-10}
mkdir -p "$out/corpus" "$xml_out/corpus"

flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra"
${CXX_FUZZ:-clang++} $flags -I"$root" "$here/nrbf_reader.cpp" "$root"/engine/nrbf/*.cpp -o "$out/nrbf_reader"
${CXX_FUZZ:-clang++} $flags -I"$root" "$here/slider_xml_reader.cpp" "$root/game/progress/slider_data_xml.cpp" \
    -lpugixml -o "$xml_out/slider_xml_reader"

# New inputs go to the first folder; the committed seeds are only read.
"$out/nrbf_reader" -max_total_time="$duration" -max_len=2048 -timeout=10 -dict="$here/nrbf.dict" \
    -artifact_prefix="$out/" -print_final_stats=1 "$@" "$out/corpus" "$here/seeds"
exec "$xml_out/slider_xml_reader" -max_total_time="$xml_duration" -max_len=4096 -timeout=10 \
    -dict="$here/slider_xml.dict" -artifact_prefix="$xml_out/" -print_final_stats=1 "$@" "$xml_out/corpus" \
    "$here/slider_seeds"

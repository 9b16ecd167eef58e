#!/bin/sh
# Builds the fuzz targets with clang++ (libFuzzer, ASan, UBSan) and runs each in turn:
#   nrbf    the save file's reader (seeds/)
#   slider  the slider data (XML) reader (slider_seeds/)
#   script  the script reader and player (script_seeds/)
#   flags   the command-line flags (flag_seeds/)
#   settings  the settings files' reader (settings_seeds/)
#   fuzz/run.sh DURATION [libFuzzer options...]
# DURATION in seconds for all of them, shared equally; VR_FUZZ_TARGETS picks some ("script flags").
# Exits non-zero when a build fails or a fuzzer finds a crash, a leak or a broken rule; the input
# that did it is left in the target's output folder as crash-*, leak-* or timeout-*. Output:
# $VR_FUZZ_DIR/TARGET, or build-fuzz/TARGET beside this folder.
set -eu
if [ $# -lt 1 ]; then
    echo "usage: $0 DURATION [libFuzzer options...]" >&2
    exit 2
fi
duration=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
targets=${VR_FUZZ_TARGETS:-nrbf slider script flags settings}
count=$(echo $targets | wc -w)
each=$((duration / count))
[ "$each" -ge 1 ] || each=1
cxx=${CXX_FUZZ:-clang++}
flags="-std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra"

build() {  # NAME SOURCE LIBRARY-SOURCES...
    name=$1
    src=$2
    shift 2
    mkdir -p "$out_root/$name/corpus"
    $cxx $flags -I"$root" -DVR_VERSION='"fuzz"' "$here/$src" "$@" -lpthread -o "$out_root/$name/fuzzer"
}

out_root=${VR_FUZZ_DIR:-$root/build-fuzz}
pids=""
for t in $targets; do
    case $t in
        nrbf) build nrbf nrbf_reader.cpp "$root"/engine/nrbf/*.cpp & ;;
        slider) build slider slider_xml_reader.cpp "$root/game/progress/slider_data_xml.cpp" -lpugixml & ;;
        script) build script script_parser.cpp "$root"/engine/core/*.cpp "$root"/engine/driver/*.cpp & ;;
        flags) build flags flag_parser.cpp "$root"/engine/core/*.cpp "$root"/engine/driver/*.cpp & ;;
        settings) build settings settings_reader.cpp "$root"/engine/core/*.cpp "$root"/game/frontend/GameSettings.cpp \
            "$root"/game/services/settings.cpp "$root"/game/services/clients.cpp & ;;
        *) echo "$0: no fuzz target $t" >&2; exit 2 ;;
    esac
    pids="$pids $!"
done
for p in $pids; do wait "$p"; done

# New inputs go to the first folder; the committed seeds are only read.
for t in $targets; do
    case $t in
        nrbf) seeds=$here/seeds; extra="-max_len=2048 -dict=$here/nrbf.dict" ;;
        slider) seeds=$here/slider_seeds; extra="-max_len=4096 -dict=$here/slider_xml.dict" ;;
        script) seeds=$here/script_seeds; extra="-max_len=4096 -dict=$here/script.dict" ;;
        flags) seeds=$here/flag_seeds; extra="-max_len=512 -dict=$here/flags.dict" ;;
        settings) seeds=$here/settings_seeds; extra="-max_len=8192" ;;
    esac
    echo "== fuzzing $t for $each s"
    # shellcheck disable=SC2086
    "$out_root/$t/fuzzer" -max_total_time="$each" $extra -timeout=10 -artifact_prefix="$out_root/$t/" \
        -print_final_stats=1 "$@" "$out_root/$t/corpus" "$seeds"
done

#!/usr/bin/env bash
# Runs the window benchmarks (start-up, frame times of an autoplayed game, idle CPU) one after the
# other, under the display in DISPLAY or, without one, an Xvfb display of their own (1920 x 1080).
#
#   bash tools/bench_window.sh [-b BUILD_DIR] [-d :N] [startup] [frames] [idle]
#
# With no names it runs all three. Figures go to standard output (and, as JSON, to
# BUILD_DIR/bench-window-NAME.json). VR_BENCH_SECONDS and VR_BENCH_SETTLE are passed through
# (see bench/sdl_frame_times.cpp and bench/sdl_idle.cpp).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
display=""
while getopts "b:d:" opt; do
    case "$opt" in
        b) build="$OPTARG" ;;
        d) display="$OPTARG" ;;
        *) echo "usage: $0 [-b BUILD_DIR] [-d :N] [startup] [frames] [idle]" >&2; exit 2 ;;
    esac
done
shift $((OPTIND - 1))
names=("$@")
[[ ${#names[@]} -gt 0 ]] || names=(startup frames idle)
for n in "${names[@]}"; do
    case "$n" in
        startup | frames | idle) ;;
        *) echo "unknown benchmark: $n (startup, frames or idle)" >&2; exit 2 ;;
    esac
done

xvfb=""
if [[ -n "$display" || -z "${DISPLAY:-}" ]]; then
    if [[ -z "$display" ]]; then
        for n in $(seq 90 140); do [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] || { display=":$n"; break; }; done
    fi
    if ! xdpyinfo -display "$display" >/dev/null 2>&1; then
        command -v Xvfb >/dev/null || { echo "no DISPLAY and no Xvfb (apt-get install xvfb)" >&2; exit 1; }
        Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
        xvfb=$!
        trap 'kill "$xvfb" 2>/dev/null || true' EXIT
        for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
    fi
    export DISPLAY="$display"
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

echo "Display $DISPLAY; load average $(cut -d' ' -f1-3 /proc/loadavg); $(git log -1 --format='%h %s' 2>/dev/null || true)"
for n in "${names[@]}"; do
    case "$n" in
        startup) program=bench_sdl_startup; filter=BM_FirstFrame ;;
        frames) program=bench_sdl_frame_times; filter=. ;;
        idle) program=bench_sdl_idle; filter=. ;;
    esac
    [[ -x "$build/bench/$program" ]] || { echo "$build/bench/$program is not built" >&2; exit 1; }
    "$build/bench/$program" --benchmark_filter="$filter" --benchmark_out="$build/bench-window-$n.json" \
        --benchmark_out_format=json
done

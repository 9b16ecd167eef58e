#!/usr/bin/env bash
# Builds the game for the browser (Debian's emscripten) and serves it on 127.0.0.1.
# Usage: tools/web.sh [--check] [--port N]
#   --check   run the browser test (headless Chromium) against the served build, then stop
# The libraries (SDL2 and friends, Box2D, pugixml, SQLite) are built from Debian's source packages
# into a cache folder keyed by their versions ($VR_WEB_CACHE, default ~/.cache/vantor-run/web).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"

check=0
port=8080
while (($#)); do
    case "$1" in
    --check) check=1 ;;
    --port) port="$2"; shift ;;
    *) echo "usage: tools/web.sh [--check] [--port N]" >&2; exit 2 ;;
    esac
    shift
done

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO=sudo; fi

# --- Debian packages: the toolchain, the tools that build the libraries, the browser for the test.
pkgs=(emscripten dpkg-dev cmake ninja-build make tcl gzip sox fonts-quicksand fonts-dejavu-core python3-fonttools)
if ((check)); then pkgs+=(chromium node-ws); fi
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# apt-get source needs deb-src lines for the suites the machine installs from.
srcs=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
have_src=0
grep -qsE '^[[:space:]]*deb-src[[:space:]]|^Types:.*deb-src' "${srcs[@]}" && have_src=1
if ((!have_src)) || ((${#missing[@]})); then
    if [[ -n "$SUDO" ]] && ! command -v sudo >/dev/null; then
        echo "Run as root to install: ${missing[*]} (and deb-src lines for apt)" >&2
        exit 1
    fi
    if ((!have_src)); then
        echo "Adding deb-src lines for the configured Debian suites"
        {
            for f in /etc/apt/sources.list.d/*.sources; do
                [[ -f "$f" ]] || continue
                # Every stanza that installs binaries, again for sources.
                awk 'BEGIN { RS = ""; ORS = "\n\n" }
                     /(^|\n)Types:[^\n]*deb([ \n]|$)/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
            done
        } | $SUDO tee /etc/apt/sources.list.d/vantor-run-src.sources >/dev/null
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [[ -f "$f" ]] || continue
            sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f"
        done | $SUDO tee /etc/apt/sources.list.d/vantor-run-src.list >/dev/null
    fi
    $SUDO apt-get update -qq
    if ((${#missing[@]})); then
        echo "Installing: ${missing[*]}"
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
    fi
fi

# A node that is not Debian's own does not look in Debian's module folder (emscripten's acorn, node-ws).
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs="$(nproc)"

# --- The libraries, from Debian's source packages, cached by their versions.
prefix="$(bash web/libs.sh)"

# --- The game (and the bare SDL2 page the test compares it with).
cmake --preset web -DVR_WEB_PREFIX="$prefix" >/dev/null
cmake --build --preset web -j "$jobs"
out="$root/build/web/app"

echo "Download (raw / gzipped bytes):"
total=0
for f in "$out"/vantor-run.{wasm,js,data} "$out"/index.html "$out"/page.js; do
    raw=$(stat -c %s "$f")
    gz=$(gzip -9c "$f" | wc -c)
    total=$((total + gz))
    printf '  %-16s %9d / %9d\n' "$(basename "$f")" "$raw" "$gz"
done
printf '  %-16s %9s / %9d\n' "in all" "" "$total"

if ((check)); then
    exec node web/test/check.mjs --build "$root/build/web"
fi
exec node web/serve.mjs --root "$out" --port "$port"

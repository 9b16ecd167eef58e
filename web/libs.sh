#!/usr/bin/env bash
# Builds the libraries the game links, for the browser, from Debian's source packages (apt-get source),
# with Debian's emscripten, into a prefix under the cache folder. The prefix is keyed by the source
# versions, the compiler's version and this script, so it is built again only when one of them changes.
# Prints the prefix on standard output; progress goes to standard error, each library's log to
# <cache>/<key>/logs/.
#   VR_WEB_CACHE   the cache folder (default ~/.cache/vantor-run/web)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
toolchain="$here/../cmake/web-toolchain.cmake"
cache="${VR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantor-run/web}"
sources=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype box2d pugixml sqlite3 glm)
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs="$(nproc)"

say() { echo "[web libs] $*" >&2; }

# The versions apt would fetch now (the .dsc names carry them).
versions="$(apt-get source --print-uris -qq "${sources[@]}" | grep -o "[^ /']*\.dsc'" | tr -d "'" | sort)"
if [[ $(wc -l <<<"$versions") -ne ${#sources[@]} ]]; then
    say "apt-get source does not know all of: ${sources[*]} (are deb-src lines configured?)"
    exit 1
fi
key="$( { echo "$versions"; emcc --version | head -1; cat "$0" "$toolchain"; } | sha256sum | cut -c1-16)"
work="$cache/$key"
prefix="$work/prefix"
if [[ -f "$work/done" ]]; then
    echo "$prefix"
    exit 0
fi

say "building into $work (once for these versions):"
say "$(tr '\n' ' ' <<<"$versions")"
mkdir -p "$work/logs" "$prefix"
if [[ ! -f "$work/src/done" ]]; then
    rm -rf "$work/src"
    mkdir -p "$work/src"
    (cd "$work/src" && apt-get source -qq "${sources[@]}" >"$work/logs/apt-source.log" 2>&1) || {
        say "apt-get source failed; see $work/logs/apt-source.log"
        exit 1
    }
    touch "$work/src/done"
fi
# A library built by an interrupted run is not built again.
built() { [[ -f "$work/built/$1" ]]; }
mark() { mkdir -p "$work/built" && touch "$work/built/$1"; }
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# cm NAME SOURCE-DIR [cmake options]: configure, build and install one CMake project.
# With CM_BUILD=0 nothing is built before the install (headers only).
cm() {
    local name="$1" src="$2"
    shift 2
    built "$name" && return 0
    local t0=$SECONDS b="$work/build/$name"
    {
        cmake -S "$src" -B "$b" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DVR_WEB_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
            -DBUILD_SHARED_LIBS=OFF -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "$@" &&
            { [[ "${CM_BUILD:-1}" == 0 ]] || cmake --build "$b" -j "$jobs"; } &&
            cmake --install "$b"
    } >"$work/logs/$name.log" 2>&1 || {
        say "$name failed; the end of $work/logs/$name.log:"
        tail -30 "$work/logs/$name.log" >&2
        return 1
    }
    mark "$name"
    say "$name: $((SECONDS - t0)) s"
}

sqlite() {  # the amalgamation, made by the host compiler (needs tclsh), then one file for the web
    built sqlite3 && return 0
    local t0=$SECONDS src b="$work/build/sqlite3"
    src="$(srcdir sqlite3)"
    mkdir -p "$b" "$prefix/include" "$prefix/lib"
    {
        (cd "$b" && "$src/configure" --disable-tcl >/dev/null && make sqlite3.c) &&
            emcc -O2 -fexceptions -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -DSQLITE_ENABLE_FTS5=0 \
                -c "$b/sqlite3.c" -o "$b/sqlite3.o" &&
            emar rcs "$prefix/lib/libsqlite3.a" "$b/sqlite3.o" &&
            cp "$b/sqlite3.h" "$b/sqlite3ext.h" "$prefix/include/"
    } >"$work/logs/sqlite3.log" 2>&1 || {
        say "sqlite3 failed; see $work/logs/sqlite3.log"
        return 1
    }
    mark sqlite3
    say "sqlite3: $((SECONDS - t0)) s"
}

# SDL2 first: its configuration alone runs some three hundred checks one after the other. The libraries
# that need no SDL build beside it.
# Its own configure script is about three times quicker here than its CMake checks.
sdl2() {
    built SDL2 && return 0
    local t0=$SECONDS src b="$work/build/SDL2"
    src="$(srcdir libsdl2)"
    rm -rf "$b"
    mkdir -p "$b"
    (cd "$b" && CFLAGS=-O2 emconfigure "$src/configure" --host=wasm32-unknown-emscripten --prefix="$prefix" \
        --disable-shared --enable-static --disable-pthreads --disable-assembly --disable-cpuinfo &&
        emmake make -j "$jobs" && make install) >"$work/logs/SDL2.log" 2>&1 || {
        say "SDL2 failed; the end of $work/logs/SDL2.log:"
        tail -30 "$work/logs/SDL2.log" >&2
        return 1
    }
    mark SDL2
    say "SDL2: $((SECONDS - t0)) s"
}
others() {
    cm freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
        -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
        cm box2d "$(srcdir box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF &&
        cm pugixml "$(srcdir pugixml)" -DPUGIXML_BUILD_TESTS=OFF &&
        CM_BUILD=0 cm glm "$(srcdir glm)" &&
        sqlite
}
sdl2 &
sdl_pid=$!
others_ok=0
others && others_ok=1
wait "$sdl_pid" || { say "SDL2 failed"; exit 1; }
((others_ok)) || exit 1

cm SDL2_image "$(srcdir libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SVG=ON -DSDL2IMAGE_PNG=ON \
    -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF \
    -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_TGA=OFF \
    -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF &
img_pid=$!
cm SDL2_ttf "$(srcdir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF &
ttf_pid=$!
cm SDL2_mixer "$(srcdir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON
ok=1
wait "$img_pid" || ok=0
wait "$ttf_pid" || ok=0
((ok)) || exit 1

# The installed package files as the game finds them: static builds name their targets "...-static"
# (the game links the desktop names), and SDL2_image asks for libpng although stb reads its PNGs.
cfg="$prefix/lib/cmake"
sed -i 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/;
        s/^if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$cfg/SDL2_image/SDL2_imageConfig.cmake"
for lib in SDL2_image SDL2_ttf SDL2_mixer; do
    grep -q "ALIAS $lib::$lib-static" "$cfg/$lib/${lib}Config.cmake" ||
        printf '\nif(TARGET %s::%s-static AND NOT TARGET %s::%s)\n  add_library(%s::%s ALIAS %s::%s-static)\nendif()\n' \
            "$lib" "$lib" "$lib" "$lib" "$lib" "$lib" "$lib" "$lib" >>"$cfg/$lib/${lib}Config.cmake"
done

touch "$work/done"
say "done in $SECONDS s"
echo "$prefix"

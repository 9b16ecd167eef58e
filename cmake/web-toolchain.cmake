# Cross-compiling for the browser with Debian's emscripten (package emscripten), without emcmake.
#   VR_WEB_PREFIX   the folder holding the libraries built for the web (tools/web.sh makes it)
# Used for the game (preset "web") and for the libraries it links.
set(EMSCRIPTEN_ROOT_PATH /usr/share/emscripten CACHE PATH "Debian's emscripten")
include(${EMSCRIPTEN_ROOT_PATH}/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten drops exceptions unless asked; the game and its libraries catch what they throw.
set(CMAKE_C_FLAGS_INIT "-fexceptions")
set(CMAKE_CXX_FLAGS_INIT "-fexceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")

if(VR_WEB_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH "${VR_WEB_PREFIX}")
  list(PREPEND CMAKE_PREFIX_PATH "${VR_WEB_PREFIX}")
endif()
# try_compile projects see the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VR_WEB_PREFIX EMSCRIPTEN_ROOT_PATH)

# Game assets in the build tree, made by the target vr_assets (part of ALL):
#   ${CMAKE_BINARY_DIR}/assets/           a copy of assets/ (sprites and docs; the generators in assets/src stay out)
#   ${CMAKE_BINARY_DIR}/assets/fonts/     Quicksand Regular and Bold, DejaVu Sans as the fallback, taken from
#                                         Debian's font packages (fonts-quicksand, fonts-dejavu-core)
#   ${CMAKE_BINARY_DIR}/assets/sounds/    music and effects synthesised by tools/make_sounds.sh when sox is found
# VR_ASSET_DIR holds the first path for whoever needs to point the game at it.
#
# The same file is also run as a script (cmake -P) to do the copy at build time.

if(CMAKE_SCRIPT_MODE_FILE)
  # Script mode: copy VR_SRC into VR_DST, leaving out the generator sources.
  file(MAKE_DIRECTORY "${VR_DST}")
  file(COPY "${VR_SRC}/" DESTINATION "${VR_DST}" PATTERN "src" EXCLUDE)
  return()
endif()

set(VR_ASSET_SRC ${CMAKE_CURRENT_LIST_DIR}/../assets)
get_filename_component(VR_ASSET_SRC ${VR_ASSET_SRC} ABSOLUTE)
get_filename_component(VR_ASSET_TOOLS ${CMAKE_CURRENT_LIST_DIR}/../tools ABSOLUTE)
set(VR_ASSET_DIR ${CMAKE_BINARY_DIR}/assets)

# --- sprites and everything else under assets/
file(GLOB_RECURSE vr_asset_files CONFIGURE_DEPENDS ${VR_ASSET_SRC}/*)
list(FILTER vr_asset_files EXCLUDE REGEX "/assets/src/")
set(vr_asset_stamp ${CMAKE_BINARY_DIR}/CMakeFiles/vr_assets_copy.stamp)
add_custom_command(
  OUTPUT ${vr_asset_stamp}
  COMMAND ${CMAKE_COMMAND} -DVR_SRC=${VR_ASSET_SRC} -DVR_DST=${VR_ASSET_DIR} -P ${CMAKE_CURRENT_LIST_FILE}
  COMMAND ${CMAKE_COMMAND} -E touch ${vr_asset_stamp}
  DEPENDS ${vr_asset_files} ${CMAKE_CURRENT_LIST_FILE}
  COMMENT "Copying assets to ${VR_ASSET_DIR}"
  VERBATIM)
set(vr_asset_outputs ${vr_asset_stamp})

# --- fonts: never committed, always taken from the system's font packages
set(vr_font_dirs
  /usr/share/fonts/truetype/quicksand
  /usr/share/fonts/truetype/dejavu
  /usr/local/share/fonts
  /usr/share/fonts)
foreach(font Quicksand-Regular Quicksand-Bold DejaVuSans DejaVuSans-Bold)
  string(TOUPPER "VR_FONT_${font}" var)
  string(REPLACE "-" "_" var ${var})
  find_file(${var} NAMES ${font}.ttf PATHS ${vr_font_dirs} PATH_SUFFIXES truetype/quicksand truetype/dejavu
            NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)  # host files, also when cross-compiling
  if(${var})
    set(dest ${VR_ASSET_DIR}/fonts/${font}.ttf)
    add_custom_command(
      OUTPUT ${dest}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${VR_ASSET_DIR}/fonts
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${${var}} ${dest}
      DEPENDS ${${var}}
      COMMENT "Copying font ${font}.ttf"
      VERBATIM)
    list(APPEND vr_asset_outputs ${dest})
  else()
    message(WARNING "Font ${font}.ttf not found (Debian packages fonts-quicksand and fonts-dejavu-core); "
                    "the game will fall back to another font or draw no text")
  endif()
endforeach()

# --- sounds: synthesised with sox
find_program(VR_SOX sox)
find_program(VR_BASH bash)
if(VR_SOX AND VR_BASH)
  set(vr_sound_dir ${VR_ASSET_DIR}/sounds)
  set(vr_sounds music_loop.ogg click.wav coin.wav death.wav flip.wav spin_tick.wav win.wav big_win.wav spin_loop.wav)
  list(TRANSFORM vr_sounds PREPEND ${vr_sound_dir}/)
  add_custom_command(
    OUTPUT ${vr_sounds}
    COMMAND ${VR_BASH} ${VR_ASSET_TOOLS}/make_sounds.sh ${vr_sound_dir}
    DEPENDS ${VR_ASSET_TOOLS}/make_sounds.sh
    COMMENT "Synthesising sounds into ${vr_sound_dir}"
    VERBATIM)
  list(APPEND vr_asset_outputs ${vr_sounds})
else()
  message(WARNING "sox not found (Debian package sox); the game will have no sound")
endif()

add_custom_target(vr_assets ALL DEPENDS ${vr_asset_outputs})

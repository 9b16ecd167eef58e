# Shared build settings for every target of the project.
add_library(vr_options INTERFACE)
target_compile_options(vr_options INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VR_WERROR)
  target_compile_options(vr_options INTERFACE -Werror)
endif()
if(VR_SANITIZE)
  target_compile_options(vr_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                               -fno-sanitize-recover=undefined)
  target_link_options(vr_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(vr_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_definitions(vr_options INTERFACE VR_VERSION="${PROJECT_VERSION}"
                                                VR_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# vr_library(NAME name DEPS targets...): a static library of every .cpp in the calling folder
# (not below it: sub-folders with their own CMakeLists.txt are libraries of their own).
function(vr_library)
  cmake_parse_arguments(VR "" "NAME" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(${VR_NAME} STATIC ${srcs})
    target_link_libraries(${VR_NAME} PUBLIC vr_options ${VR_DEPS})
  else()  # headers only (so far)
    add_library(${VR_NAME} INTERFACE)
    target_link_libraries(${VR_NAME} INTERFACE vr_options ${VR_DEPS})
  endif()
  set_property(GLOBAL APPEND PROPERTY VR_LIBRARIES ${VR_NAME})
endfunction()

# The browser build: emscripten's libc++ 13 lacks a few C++20 headers and functions the code uses;
# web/compat supplies them ahead of the system's (vr_web_compat.h is read before every file).
if(EMSCRIPTEN)
  target_include_directories(vr_options SYSTEM BEFORE INTERFACE ${PROJECT_SOURCE_DIR}/web/compat)
  target_compile_options(vr_options INTERFACE "SHELL:-include vr_web_compat.h")
endif()

# The platform layer's libraries, for the editor's build and the fuzz build:
# the renderer, fonts, image files, file access, the input latch and the calls
# where time passes or input is read (backend.cpp) that both backends share, the headless replay backend and the real SDL2 window.
set(PLATFORM_DIR ${CMAKE_CURRENT_LIST_DIR}/../platform)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_image)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2 zlib)
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)

# platform.h alone is the editor's way to the machine.
add_library(platform_api INTERFACE)
target_include_directories(platform_api INTERFACE ${PLATFORM_DIR}/include)

# An object library, so each backend library carries it and links in any order.
add_library(platform_common OBJECT
  ${PLATFORM_DIR}/renderer.cpp
  ${PLATFORM_DIR}/frame_record.cpp
  ${PLATFORM_DIR}/raster.cpp
  ${PLATFORM_DIR}/blit.cpp
  ${PLATFORM_DIR}/blit_rotated.cpp
  ${PLATFORM_DIR}/images.cpp
  ${PLATFORM_DIR}/font.cpp
  ${PLATFORM_DIR}/image_file.cpp
  ${PLATFORM_DIR}/bounded_run.cpp
  ${PLATFORM_DIR}/sys_file.cpp
  ${PLATFORM_DIR}/input_latch.cpp
  ${PLATFORM_DIR}/backend.cpp)
# The platform's own headers are for the platform, its programs and its tests.
target_include_directories(platform_common PUBLIC ${PLATFORM_DIR})
target_link_libraries(platform_common PUBLIC platform_api PkgConfig::SDL2 PkgConfig::FREETYPE)

add_library(platform_replay STATIC
  ${PLATFORM_DIR}/sys_replay.cpp
  ${PLATFORM_DIR}/in_replay.cpp
  ${PLATFORM_DIR}/replay_script.cpp)
target_link_libraries(platform_replay PUBLIC platform_common)

add_library(platform_sdl STATIC
  ${PLATFORM_DIR}/sys_sdl.cpp
  ${PLATFORM_DIR}/vid_sdl.cpp
  ${PLATFORM_DIR}/in_sdl.cpp
  ${PLATFORM_DIR}/x11_probe.cpp)
target_link_libraries(platform_sdl PUBLIC platform_common PkgConfig::X11)

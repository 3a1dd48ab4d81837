# The Android build's libraries, from the sources scripts/android.sh unpacked (Debian's source
# packages of the versions the desktop links): SDL2 as libSDL2.so (SDL's activity loads it by
# name), libpng and zlib's minizip as static libraries, zlib itself the NDK's. Each is offered
# under the target name the desktop's pkg-config lookup makes, so engine/ links them unchanged.
set(PLUGBOARD_ANDROID_SOURCES "${PROJECT_SOURCE_DIR}/build/android-deps/src" CACHE PATH
    "Where scripts/android.sh unpacked SDL2, libpng, zlib and nlohmann/json")
set(src ${PLUGBOARD_ANDROID_SOURCES})
foreach(dir sdl2 libpng zlib nlohmann-json)
  if(NOT EXISTS ${src}/${dir}/.origin)
    message(FATAL_ERROR "${src}/${dir} is missing: run scripts/android.sh sources")
  endif()
endforeach()

function(plugboard_offer name)
  add_library(PkgConfig::${name} INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARGN}")
endfunction()

# Third-party code: its own warnings are not ours to fix.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(SDL_SHARED ON)
set(SDL_STATIC OFF)
set(SDL_TEST OFF)
set(SDL2_DISABLE_SDL2MAIN ON)
add_subdirectory(${src}/sdl2 ${CMAKE_BINARY_DIR}/android-deps/sdl2 EXCLUDE_FROM_ALL)
plugboard_offer(SDL2 SDL2::SDL2)

find_package(ZLIB REQUIRED)
plugboard_offer(PLUGBOARD_ZLIB ZLIB::ZLIB)

set(PNG_SHARED OFF)
set(PNG_STATIC ON)
set(PNG_TESTS OFF)
set(PNG_EXECUTABLES OFF)
set(SKIP_INSTALL_ALL ON)
add_subdirectory(${src}/libpng ${CMAKE_BINARY_DIR}/android-deps/libpng EXCLUDE_FROM_ALL)
target_include_directories(png_static INTERFACE ${src}/libpng ${CMAKE_BINARY_DIR}/android-deps/libpng)
plugboard_offer(PNG png_static)

# minizip's reader only: the game never writes an archive.
set(minizip ${src}/zlib/contrib/minizip)
add_library(plugboard_minizip STATIC ${minizip}/unzip.c ${minizip}/ioapi.c)
target_include_directories(plugboard_minizip PUBLIC ${minizip})
# Android's stdio is 64-bit already; minizip's fopen64 names are not there.
target_compile_definitions(plugboard_minizip PRIVATE USE_FILE32API=1 NOCRYPT=1)
target_link_libraries(plugboard_minizip PUBLIC ZLIB::ZLIB)
plugboard_offer(MINIZIP plugboard_minizip)

# Header only: its target, so the root's find_package is not needed.
set(JSON_BuildTests OFF)
set(JSON_Install OFF)
add_subdirectory(${src}/nlohmann-json ${CMAKE_BINARY_DIR}/android-deps/nlohmann-json EXCLUDE_FROM_ALL)

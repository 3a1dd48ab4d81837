#!/usr/bin/env bash
# The web build: Emscripten (Debian's package) over SDL2, zlib and libpng built from source for it,
# written to build/web (index.html, .js, .wasm, .data).
#   scripts/web.sh          build
#   scripts/web.sh serve    build, then serve build/web on http://localhost:${PORT:-8000}/
#   scripts/web.sh test     build, then play it in headless Chromium (tests/web/browser_test.py)
# Sources: $PLUGBOARD_WEB_MIRRORS/<owner>+<name>/repo (default /work/.mirror) when that git
# directory exists (a machine without network), else a shallow clone from GitHub; with neither it
# stops, naming what is missing. Everything built goes under build/.
# When Emscripten or a source cannot be had, it exits with $PLUGBOARD_WEB_SKIP_CODE (default 1):
# ./test sets it to tell "cannot be built here" from a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/deps.sh
skip_code=${PLUGBOARD_WEB_SKIP_CODE:-1}
if ! plugboard_install_missing emscripten >&2 || ! command -v emcc >/dev/null; then
  echo "web: Emscripten is not installed and cannot be installed here (Debian's emscripten)" >&2
  exit "$skip_code"
fi

# Emscripten's JavaScript tools need Debian's node modules (acorn), which a node from
# elsewhere does not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
deps=$root/build/web-deps
prefix=$deps/prefix
mirrors=${PLUGBOARD_WEB_MIRRORS:-/work/.mirror}
jobs=${PLUGBOARD_WEB_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
# SDL 2.26: the last SDL2 that builds with Debian's Emscripten 3.1.6 (later ones need
# EM_JS_DEPS), and the version the native build uses (Debian's libsdl2-dev).
sdl_tag=release-2.26.5
zlib_tag=v1.3.1
png_tag=v1.6.43

# check_source OWNER NAME TAG: stops unless the source is unpacked already, in the mirror, or
# reachable on GitHub.
check_source() {
  local owner=$1 name=$2 tag=$3
  [ -f "$deps/src/$name-$tag/.unpacked" ] && return 0
  local git_dir=$mirrors/$owner+$name/repo
  if [ -d "$git_dir" ]; then
    git --git-dir="$git_dir" rev-parse -q --verify "$tag^{commit}" >/dev/null && return 0
    echo "web: the mirror $git_dir has no $tag" >&2
    exit "$skip_code"
  fi
  if ! timeout 30 git ls-remote -q --exit-code "https://github.com/$owner/$name.git" "$tag" \
    >/dev/null 2>&1; then
    echo "web: cannot get the source of $name $tag: no mirror at $git_dir" \
      "(PLUGBOARD_WEB_MIRRORS) and github.com/$owner/$name cannot be reached" >&2
    exit "$skip_code"
  fi
}

# fetch_source OWNER NAME TAG: unpacks the source once and sets $src to its folder.
fetch_source() {
  local owner=$1 name=$2 tag=$3
  src=$deps/src/$name-$tag
  [ -f "$src/.unpacked" ] && return 0
  rm -rf "$src"
  mkdir -p "$src"
  local git_dir=$mirrors/$owner+$name/repo
  if [ -d "$git_dir" ]; then
    # A mirror may hold its largest files as names only: those are left out (SDL's Vulkan
    # headers, which the web build does not use), and said.
    local missing excludes=() path
    missing=$(git --git-dir="$git_dir" ls-tree -r "$tag" | awk '{print $3}' |
      git --git-dir="$git_dir" cat-file --batch-check 2>/dev/null | awk '$2 == "missing" {print $1}')
    if [ -n "$missing" ]; then
      while IFS=$'\t' read -r _ path; do
        excludes+=(":(exclude)$path")
        echo "web: $name: $path is not in the mirror, left out"
      done < <(git --git-dir="$git_dir" ls-tree -r "$tag" | grep -F "$missing")
    fi
    git --git-dir="$git_dir" archive "$tag" -- . "${excludes[@]}" | tar -x -C "$src"
  else
    git clone -q --depth 1 -b "$tag" "https://github.com/$owner/$name.git" "$src"
  fi
  touch "$src/.unpacked"
}

# build_dep NAME SOURCE [cmake options...]: configures, builds and installs into $prefix once.
build_dep() {
  local name=$1 src=$2
  shift 2
  [ -f "$prefix/.$name-installed" ] && return 0
  echo "web: building $name for Emscripten"
  emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" "$@" >"$deps/$name.log"
  cmake --build "$deps/build/$name" -j "$jobs" >>"$deps/$name.log"
  cmake --install "$deps/build/$name" >>"$deps/$name.log"
  touch "$prefix/.$name-installed"
}

# zlib's CMake names its shared and static builds alike, which Emscripten (static only) refuses.
build_zlib() {
  local src=$1 out=$deps/build/zlib
  [ -f "$prefix/.zlib-installed" ] && return 0
  echo "web: building zlib for Emscripten"
  mkdir -p "$out" "$prefix/lib" "$prefix/include"
  # The repository holds only the template of zconf.h; as it stands it is the usual one.
  [ -f "$src/zconf.h" ] || cp "$src/zconf.h.in" "$src/zconf.h"
  local c objs=()
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$src/$c.c" -o "$out/$c.o"
    objs+=("$out/$c.o")
  done
  emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: %s\nLibs: -L%s/lib -lz\nCflags: -I%s/include\n' \
    "$prefix" "${zlib_tag#v}" "$prefix" "$prefix" >"$prefix/lib/pkgconfig/zlib.pc"
  touch "$prefix/.zlib-installed"
}

build_deps() {
  check_source madler zlib $zlib_tag
  check_source pnggroup libpng $png_tag
  check_source libsdl-org SDL $sdl_tag
  mkdir -p "$prefix/include" "$prefix/lib/cmake/nlohmann_json"
  fetch_source madler zlib $zlib_tag
  build_zlib "$src"
  fetch_source pnggroup libpng $png_tag
  build_dep libpng "$src" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DZLIB_ROOT="$prefix" \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  fetch_source libsdl-org SDL $sdl_tag
  build_dep sdl2 "$src" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
    -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
  # Header-only libraries from Debian's packages, seen through the prefix alone (the host's
  # /usr/include must not reach the Emscripten compiler).
  ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
  ln -sfn /usr/include/stb "$prefix/include/stb"
  cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<EOF
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
EOF
  local version
  version=$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")/\1/p' /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
  cat >"$prefix/lib/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
  set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
EOF
}

# Compiled for speed (-O2): the page's first frame comes about 100 ms sooner than at -Oz; the
# link's own optimiser works at -Oz (0.07 MB less for ~20 ms). Exceptions are WebAssembly's own,
# not JavaScript's (0.2 MB less code; Chrome 95, Firefox 100, Safari 15.2 and later, inside what
# the tail calls already ask). PLUGBOARD_WEB_OPT=-Oz compiles for the smallest download instead.
opt=${PLUGBOARD_WEB_OPT:--O2}
build_game() {
  # Emscripten 3.1.6's libc++ has only the Coroutines TS: app/web/compat gives it the standard
  # names, and clang warns that the TS goes away in LLVM 15.
  # A routine resuming the next one is a tail call, which wasm has only with its tail-call
  # feature (Chrome 112, Firefox 121, Safari 18.2 and later).
  local coroutine_ts="-Wno-deprecated-experimental-coroutine -mtail-call"
  PKG_CONFIG_PATH="$prefix/lib/pkgconfig" emcmake cmake -S . -B build/web-build -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DPLUGBOARD_TESTS=OFF -DPLUGBOARD_BENCH=OFF \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DCMAKE_CXX_FLAGS="-fwasm-exceptions -isystem $root/app/web/compat $coroutine_ts" \
    -DCMAKE_EXE_LINKER_FLAGS="-fwasm-exceptions -mtail-call -Oz" \
    -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" \
    -DPLUGBOARD_WEB_OUT="$root/build/web" >build/web-build.log
  cmake --build build/web-build -j "$jobs" --target plugboard_web
  echo "web: built build/web: $(cd build/web && echo index.*)"
}

build_deps
build_game

case "${1:-}" in
  serve)
    port=${PORT:-8000}
    echo "web: serving build/web on http://localhost:$port/ (Ctrl-C stops)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory build/web
    ;;
  test)
    shift
    exec python3 tests/web/browser_test.py --web-dir build/web "$@"
    ;;
  "") ;;
  *)
    echo "usage: scripts/web.sh [serve|test]" >&2
    exit 2
    ;;
esac

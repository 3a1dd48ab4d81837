#!/usr/bin/env bash
# The web build: Emscripten (Debian's package) over SDL2, zlib and libpng built from source for it,
# written to build/web (index.html, .js, .wasm, .data).
#   scripts/web.sh          build
#   scripts/web.sh serve    build, then serve build/web on http://localhost:${PORT:-8000}/
#   scripts/web.sh test     build, then play it in headless Chromium (tests/web/browser_test.py)
# Sources: Debian's source packages of the versions the native build links (apt-get source,
# which checks them against the archive's signed indices and applies Debian's patches), through
# a deb-src entry of our own (/etc/apt/sources.list.d/plugboard-src.sources, made from this
# machine's Debian entries; nothing else is touched); when Debian's sources cannot be had, a
# shallow clone of the same version from GitHub. The log says which. Everything built goes under
# build/.
# When Emscripten or a source cannot be had, it exits with $PLUGBOARD_WEB_SKIP_CODE (default 1):
# ./test sets it to tell "cannot be built here" from a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/deps.sh
skip_code=${PLUGBOARD_WEB_SKIP_CODE:-1}
if ! plugboard_install_missing emscripten dpkg-dev >&2 || ! command -v emcc >/dev/null; then
  echo "web: Emscripten or dpkg-dev is not installed and cannot be installed here (Debian's packages)" >&2
  exit "$skip_code"
fi

# Emscripten's JavaScript tools need Debian's node modules (acorn), which a node from
# elsewhere does not look for.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
deps=$root/build/web-deps
prefix=$deps/prefix
jobs=${PLUGBOARD_WEB_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}

debian_sources_tag=web
source scripts/debian_sources.sh

# debian_source SOURCE_PACKAGE VERSION DIR: unpacks Debian's source package SOURCE_PACKAGE
# into DIR: the version given when the archive has it, else (or when its files cannot be
# fetched: a mirror may list a version it does not hold) the newest one of the same upstream
# version that can (another Debian revision: patches such as security fixes).
debian_source() {
  local pkg=$1 want=$2 dir=$3 upstream v u candidates=()
  ensure_deb_src "$pkg" || return 1
  upstream=${want#*:}
  upstream=${upstream%-*}
  local versions
  versions=$(apt-cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p' | sort -u)
  echo "$versions" | grep -qxF "$want" && candidates+=("$want")
  while read -r v; do
    u=${v#*:}
    u=${u%-*}
    [ -n "$v" ] && [ "$u" = "$upstream" ] && [ "$v" != "$want" ] && candidates+=("$v")
  done < <(echo "$versions" | sort -r -V)
  if [ ${#candidates[@]} -eq 0 ]; then
    echo "web: Debian's archive has no $pkg of upstream version $upstream (has: $(echo $versions))"
    return 1
  fi
  local tmp=$deps/src/.get-$pkg unpacked pick
  for pick in "${candidates[@]}"; do
    rm -rf "$tmp"
    mkdir -p "$tmp"
    if (cd "$tmp" && apt-get source -qq "$pkg=$pick" >"$tmp.log" 2>&1); then
      unpacked=$(find "$tmp" -mindepth 1 -maxdepth 1 -type d)
      if [ -n "$unpacked" ] && [ "$(echo "$unpacked" | wc -l)" -eq 1 ]; then
        mv "$unpacked" "$dir"
        echo "Debian's source package $pkg $pick (apt-get source, checked against the signed" \
          "archive$([ "$pick" = "$want" ] || echo "; the native build links $want"))" \
          >"$dir/.origin"
        rm -rf "$tmp" "$tmp.log"
        return 0
      fi
    fi
    echo "web: Debian's source package $pkg $pick cannot be fetched:"
    grep -E '^(E|W): ' "$tmp.log" | grep -v unsandboxed | sed 's/^/web:   /' || true
  done
  return 1
}

# fetch_source NAME DEV_PACKAGE OWNER/REPO TAG_PREFIX: sets $src to the source of NAME at the
# version of DEV_PACKAGE installed here (what the native build links), unpacked once: Debian's
# source package, else the GitHub tag TAG_PREFIX<upstream version>.
fetch_source() {
  local name=$1 dev=$2 repo=$3 tag_prefix=$4 pkg version upstream
  read -r pkg version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$dev")
  upstream=${version#*:}
  upstream=${upstream%-*}
  upstream=${upstream%[+.]dfsg*}
  src=$deps/src/$name-$upstream
  if [ -f "$src/.origin" ]; then
    echo "web: $name $upstream: $(cat "$src/.origin"), unpacked earlier in ${src#"$root"/}"
    return 0
  fi
  rm -rf "$src"
  mkdir -p "$deps/src"
  if ! debian_source "$pkg" "$version" "$src"; then
    echo "web: $name: Debian's source package $pkg $version cannot be had; trying GitHub"
    local tag=$tag_prefix$upstream
    if ! timeout 300 git clone -q --depth 1 -b "$tag" "https://github.com/$repo.git" "$src"; then
      rm -rf "$src"
      echo "web: cannot get the source of $name $upstream: neither Debian's source package" \
        "$pkg nor github.com/$repo ($tag) can be had" >&2
      exit "$skip_code"
    fi
    echo "github.com/$repo at $tag (a shallow clone; Debian's $pkg could not be had)" \
      >"$src/.origin"
  fi
  echo "web: $name $upstream: $(cat "$src/.origin"), unpacked in ${src#"$root"/}"
}

# built NAME SOURCE: true when NAME is installed in $prefix from SOURCE (another source, such as a
# newer Debian revision, builds it again).
built() {
  [ "$(cat "$prefix/.$1-installed" 2>/dev/null)" = "$(cat "$2/.origin")" ]
}

# run_logged LOG COMMAND...: runs COMMAND with its output in LOG, shown when it fails.
run_logged() {
  local log=$1
  shift
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "web: failed: $* (the whole output is in ${log#"$root"/})" >&2
    exit 1
  fi
}

# build_dep NAME SOURCE [cmake options...]: configures, builds and installs into $prefix once.
build_dep() {
  local name=$1 src=$2
  shift 2
  built "$name" "$src" && return 0
  echo "web: building $name for Emscripten"
  local log=$deps/$name.log
  : >"$log"
  rm -rf "$deps/build/$name"
  run_logged "$log" emcmake cmake -S "$src" -B "$deps/build/$name" -G Ninja \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" "$@"
  run_logged "$log" cmake --build "$deps/build/$name" -j "$jobs"
  run_logged "$log" cmake --install "$deps/build/$name"
  cp "$src/.origin" "$prefix/.$name-installed"
}

# zlib's CMake names its shared and static builds alike, which Emscripten (static only) refuses.
build_zlib() {
  local src=$1 out=$deps/build/zlib
  built zlib "$src" && return 0
  echo "web: building zlib for Emscripten"
  mkdir -p "$out" "$prefix/lib" "$prefix/include"
  # A git checkout holds only the template of zconf.h; as it stands it is the usual one.
  [ -f "$src/zconf.h" ] || cp "$src/zconf.h.in" "$src/zconf.h"
  local c objs=() log=$deps/zlib.log
  : >"$log"
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate \
    inftrees trees uncompr zutil; do
    run_logged "$log" emcc -O2 -DHAVE_UNISTD_H -c "$src/$c.c" -o "$out/$c.o"
    objs+=("$out/$c.o")
  done
  rm -f "$prefix/lib/libz.a"
  run_logged "$log" emar rcs "$prefix/lib/libz.a" "${objs[@]}"
  cp "$src/zlib.h" "$src/zconf.h" "$prefix/include/"
  mkdir -p "$prefix/lib/pkgconfig"
  local version
  version=$(sed -n 's/^#define ZLIB_VERSION "\(.*\)"/\1/p' "$src/zlib.h")
  printf 'prefix=%s\nName: zlib\nDescription: zlib\nVersion: %s\nLibs: -L%s/lib -lz\nCflags: -I%s/include\n' \
    "$prefix" "$version" "$prefix" "$prefix" >"$prefix/lib/pkgconfig/zlib.pc"
  cp "$src/.origin" "$prefix/.zlib-installed"
}

build_deps() {
  # Every source first, so that a missing one stops the script before minutes of building.
  # SDL at the native build's version (Debian's libsdl2-dev: 2.26 on bookworm, the last SDL2
  # that builds with Debian's Emscripten 3.1.6; later ones need EM_JS_DEPS).
  local zlib_src png_src sdl_src
  fetch_source zlib zlib1g-dev madler/zlib v
  zlib_src=$src
  fetch_source libpng libpng-dev pnggroup/libpng v
  png_src=$src
  fetch_source SDL libsdl2-dev libsdl-org/SDL release-
  sdl_src=$src
  mkdir -p "$prefix/include" "$prefix/lib/cmake/nlohmann_json"
  build_zlib "$zlib_src"
  # No hardware options: Emscripten calls itself x86, and libpng would take SSE code for it.
  build_dep libpng "$png_src" -DPNG_SHARED=OFF -DPNG_STATIC=ON \
    -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_ROOT="$prefix" -DZLIB_LIBRARY="$prefix/lib/libz.a" \
    -DZLIB_INCLUDE_DIR="$prefix/include"
  build_dep sdl2 "$sdl_src" -DSDL_SHARED=OFF -DSDL_STATIC=ON \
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

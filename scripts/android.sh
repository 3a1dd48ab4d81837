#!/usr/bin/env bash
# The Android build: the Gradle project in android/ (debug APK and app bundle) over the NDK and
# the SDK, which Debian does not package.
#   scripts/android.sh           build android/app/build/outputs/{apk/debug,bundle/release}
#   scripts/android.sh sources   only unpack the sources the build takes under
#                                build/android-deps/src (SDL2's C sources, libpng, zlib's minizip,
#                                nlohmann/json: Debian's source packages); Gradle runs this itself
#                                before a build
# SDL2's Java activity (android-project/) is taken from Debian's libsdl2 source package when it
# has one; Debian's 2.26.5+dfsg repack drops it, so it then comes from SDL's own tag
# release-<the same version> on github.com (a sparse git clone of that folder only), the one
# thing not from Debian.
# Needs ANDROID_NDK_HOME (an NDK, r27 or later) and ANDROID_HOME (an SDK with platforms;android-35)
# and Gradle 8.9 or later on PATH (no wrapper jar is kept here). Without them it says exactly what
# is missing and exits with 77, the skip status.
# The sources are Debian's source packages of the versions the native desktop build links
# (apt-get source, checked against the archive's signed indices), through the deb-src entry
# /etc/apt/sources.list.d/plugboard-src.sources that scripts/web.sh keeps, made here the same way
# when it is not there yet.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
deps=$root/build/android-deps
skip=77

debian_sources_tag=android
source scripts/debian_sources.sh

# unpack NAME DEV_PACKAGE: the source package behind DEV_PACKAGE at its installed version (or,
# when the archive has moved on, its newest Debian revision of the same upstream version), once,
# as build/android-deps/src/NAME; prints the directory.
unpack() {
  local name=$1 dev=$2 pkg version dir get pick= v
  if ! read -r pkg version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' "$dev" 2>/dev/null); then
    echo "android: $dev is not installed, so the version to build against is unknown (scripts/deps.sh installs it)" >&2
    return 1
  fi
  dir=$deps/src/$name
  if [ -f "$dir/.origin" ] && [ "$(cut -d' ' -f3 "$dir/.origin")" = "$version" ]; then
    echo "$dir"
    return 0
  fi
  command -v dpkg-source >/dev/null || as_root apt-get install -y -qq --no-install-recommends dpkg-dev >&2
  ensure_deb_src "$pkg" >&2 || { echo "android: Debian's source package $pkg cannot be had" >&2; return 1; }
  local upstream=${version%-*}
  for v in $(apt-cache showsrc --only-source "$pkg" | sed -n 's/^Version: //p'); do
    if [ "$v" = "$version" ]; then pick=$v; break; fi
    [ "${v%-*}" = "$upstream" ] || continue
    if [ -z "$pick" ] || dpkg --compare-versions "$v" gt "$pick"; then pick=$v; fi
  done
  [ -n "$pick" ] || { echo "android: Debian's archive has no $pkg of version $upstream" >&2; return 1; }
  get=$deps/src/.get-$name
  rm -rf "$dir" "$get"
  mkdir -p "$get"
  (cd "$get" && apt-get source -qq "$pkg=$pick" >&2) || { echo "android: apt-get source $pkg=$pick failed" >&2; return 1; }
  mv "$(find "$get" -mindepth 1 -maxdepth 1 -type d)" "$dir" || return 1
  rm -rf "$get"
  # The source got, then the version the desktop links.
  echo "$pkg $pick $version" >"$dir/.origin"
  echo "$dir"
}

# SDL2's Java activity of the version of Debian's SDL2: Debian's source package leaves out
# android-project/ (its +dfsg repack drops it), so it comes from SDL's own release tag, only the
# Java folder, checked against the version in Debian's C sources.
sdl_java() {
  local sdl=$1 version dir=$deps/src/sdl2-java java
  version=$(awk '/^#define SDL_(MAJOR_VERSION|MINOR_VERSION|PATCHLEVEL)[ \t]/ { print $3 }' \
    "$sdl/include/SDL_version.h" | paste -sd.)
  java=$dir/android-project/app/src/main/java/org/libsdl/app
  if [ -f "$java/SDLActivity.java" ] && [ "$(cat "$dir/.origin" 2>/dev/null)" = "release-$version" ]; then
    return 0
  fi
  if [ -f "$sdl/android-project/app/src/main/java/org/libsdl/app/SDLActivity.java" ]; then
    rm -rf "$dir" && mkdir -p "$dir" && cp -r "$sdl/android-project" "$dir/"
  else
    echo "android: Debian's SDL2 source package has no android-project/ (left out of its repack);" \
      "SDL's Java activity comes from github.com/libsdl-org/SDL, tag release-$version"
    rm -rf "$dir"
    timeout 300 git clone -q --depth 1 --filter=blob:none --sparse -b "release-$version" \
      https://github.com/libsdl-org/SDL.git "$dir" || {
      echo "android: cannot get SDL's Java activity (release-$version)" >&2
      rm -rf "$dir"
      return 1
    }
    git -C "$dir" sparse-checkout set android-project/app/src/main/java
  fi
  # The activity refuses to start when its version is not the native library's.
  local got
  got=$(sed -n 's/.*SDL_\(MAJOR\|MINOR\|MICRO\)_VERSION = \([0-9]*\);.*/\2/p' "$java/SDLActivity.java" | paste -sd.)
  if [ "$got" != "$version" ]; then
    echo "android: SDL's Java activity is $got, its C sources $version" >&2
    return 1
  fi
  echo "release-$version" >"$dir/.origin"
}

sources() {
  local sdl png zlib
  sdl=$(unpack sdl2 libsdl2-dev) || return 1
  png=$(unpack libpng libpng-dev) || return 1
  zlib=$(unpack zlib zlib1g-dev) || return 1
  unpack nlohmann-json nlohmann-json3-dev >/dev/null || return 1
  sdl_java "$sdl" || return 1
  echo "android: SDL2 $(cut -d' ' -f2 "$sdl/.origin"), libpng $(cut -d' ' -f2 "$png/.origin")," \
    "zlib $(cut -d' ' -f2 "$zlib/.origin") (Debian's source packages) and SDL's Java activity" \
    "$(cat "$deps/src/sdl2-java/.origin") in ${deps#"$root"/}/src"
}

if [ "${1:-}" = sources ]; then
  sources
  exit
fi

# What a build needs that this machine may not have: every missing thing named, then skip.
missing=()
if [ -z "${ANDROID_NDK_HOME:-}" ]; then
  missing+=("ANDROID_NDK_HOME is not set (the Android NDK, r27 or later; Debian has no NDK)")
elif [ ! -f "$ANDROID_NDK_HOME/build/cmake/android.toolchain.cmake" ]; then
  missing+=("ANDROID_NDK_HOME=$ANDROID_NDK_HOME has no build/cmake/android.toolchain.cmake (not an NDK)")
fi
if [ -z "${ANDROID_HOME:-}" ]; then
  missing+=("ANDROID_HOME is not set (the Android SDK with platforms;android-35 and build-tools; Debian has no android.jar for API 35)")
elif [ ! -f "$ANDROID_HOME/platforms/android-35/android.jar" ]; then
  missing+=("ANDROID_HOME=$ANDROID_HOME has no platforms/android-35/android.jar (sdkmanager \"platforms;android-35\")")
fi
gradle_version=
if command -v gradle >/dev/null; then
  gradle_version=$(gradle --version 2>/dev/null | sed -n 's/^Gradle \([0-9.]*\).*/\1/p')
fi
if [ -z "$gradle_version" ]; then
  missing+=("gradle is not on PATH (Gradle 8.9 or later, which the Android Gradle plugin 8.7 needs)")
elif ! printf '8.9\n%s\n' "$gradle_version" | sort -V -C; then
  missing+=("gradle on PATH is $gradle_version; the Android Gradle plugin 8.7 needs Gradle 8.9 or later (Debian's gradle package is too old)")
fi
if ((${#missing[@]})); then
  echo "android: skipped: cannot build the APK here:"
  printf '  - %s\n' "${missing[@]}"
  echo "android: what can be checked without them runs in ./test (tests/android: aapt, zipalign, apksigner)"
  exit "$skip"
fi

sources
export ANDROID_NDK_HOME ANDROID_HOME
cd android
gradle --no-daemon -Pplugboard.ndk="$ANDROID_NDK_HOME" assembleDebug bundleRelease
echo "android: android/app/build/outputs/apk/debug/app-debug.apk"
echo "android: android/app/build/outputs/bundle/release/app-release.aab (sign it with the upload key)"

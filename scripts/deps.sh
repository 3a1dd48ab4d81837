#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing (sourced by ./play and ./test).
plugboard_packages=(
  g++ cmake ninja-build pkg-config
  nlohmann-json3-dev libstb-dev
  libsdl2-dev libpng-dev libminizip-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth
)
# What only ./test needs: xdotool drives the real window game's mouse under Xvfb; aapt, zipalign,
# apksigner and Android's framework resources pack, align, sign and check the Android package;
# the JDK's jni.h, libjvm and javac build and run the Android bridges' native side in a real JVM.
plugboard_test_packages=(xdotool aapt zipalign apksigner android-framework-res openjdk-17-jdk-headless)

plugboard_install_missing() {
  local missing=()
  local p
  for p in "${plugboard_packages[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  if [ ${#missing[@]} -eq 0 ]; then
    return 0
  fi
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "error: packages missing (${missing[*]}) and not running as root" >&2
      return 1
    fi
  fi
  $sudo apt-get update -qq || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

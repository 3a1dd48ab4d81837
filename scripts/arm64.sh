#!/usr/bin/env bash
# Cross-builds the game and its test suite for arm64 in build/arm64 and runs the suite under
# qemu-aarch64 (./test --arm64). Extra arguments go to ctest (for example -R Routine).
#   scripts/arm64.sh --size   builds the Release game for arm64 (build/arm64-rel) and prints the
#                             size of its stripped binary, then the per-ABI package budget with
#                             the arm64 libraries it links as the nearest proxy of Android's
# Installs what is missing first: the cross compiler, qemu-user and, through Debian's
# multiarch, the arm64 SDL2, libpng, minizip and GoogleTest.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "Adding the arm64 architecture to dpkg (multiarch)"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo dpkg --add-architecture arm64
fi
plugboard_install_missing g++-aarch64-linux-gnu qemu-user \
  libsdl2-dev:arm64 libpng-dev:arm64 libminizip-dev:arm64 libgtest-dev:arm64 libgmock-dev:arm64

toolchain="$PWD/cmake/aarch64-linux-gnu.cmake"
if [[ "${1:-}" == --size ]]; then
  build=build/arm64-rel
  cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DPLUGBOARD_TESTS=OFF -DPLUGBOARD_BENCH=OFF -DPLUGBOARD_WERROR=ON >/dev/null
  cmake --build "$build" -j "${PLUGBOARD_JOBS:-6}" --target plugboard
  aarch64-linux-gnu-strip -o "$build/plugboard.stripped" "$build/app/plugboard"
  bytes=$(stat -c %s "$build/plugboard.stripped")
  echo "stripped arm64 plugboard (window game and headless runner): $bytes bytes" \
    "($(awk -v b="$bytes" 'BEGIN { printf "%.2f", b / 1e6 }') MB; goal 1.5 MB)"
  # The package per ABI: Debian's arm64 libraries (shipped stripped) stand in for the NDK's
  # libc++_shared.so, SDL's libSDL2.so and the libpng and minizip linked into libmain.so; the
  # assets as the APK packs them (PNG and WAV stored).
  lib=/usr/lib/aarch64-linux-gnu
  pack=$(mktemp --suffix=.zip)
  python3 scripts/pack_assets.py assets "$pack"
  size() { stat -L -c %s "$1"; }
  status=0
  awk -v game="$bytes" -v cxx="$(size $lib/libstdc++.so.6)" -v gcc="$(size $lib/libgcc_s.so.1)" \
    -v sdl="$(size $lib/libSDL2-2.0.so.0)" -v png="$(size $lib/libpng16.so.16)" \
    -v mz="$(size $lib/libminizip.so.1)" -v assets="$(size "$pack")" -v day="$(date -u +%F)" '
    BEGIN {
      mb = 1e6
      printf "package budget per ABI (arm64 proxy, %s):\n", day
      printf "  game              %5.2f MB\n", game / mb
      printf "  C++ runtime       %5.2f MB (libstdc++ %.2f, libgcc_s %.2f)\n", (cxx + gcc) / mb, cxx / mb, gcc / mb
      printf "  SDL2              %5.2f MB\n", sdl / mb
      printf "  libpng, minizip   %5.2f MB (%.2f, %.2f)\n", (png + mz) / mb, png / mb, mz / mb
      printf "  assets (packed)   %5.2f MB\n", assets / mb
      total = game + cxx + gcc + sdl + png + mz + assets
      over = total > 10 * mb
      printf "  total             %5.2f MB of 10 MB%s\n", total / mb, (over ? ": over" : "")
      exit over }' || status=$?
  rm -f "$pack"
  exit $status
fi

export SDL_AUDIODRIVER=dummy
build=build/arm64
start=$SECONDS
# Plain Debug: the sanitizers stay with the native ./test (their shadow memory does not suit
# qemu-user); no benchmarks (no arm64 Google Benchmark here). Warnings stay errors.
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Debug -DPLUGBOARD_BENCH=OFF -DPLUGBOARD_WERROR=ON >/dev/null
cmake --build "$build" -j "${PLUGBOARD_JOBS:-6}"
echo "arm64 build: $((SECONDS - start)) s"

cd "$build"
echo "left out (label not-emulated): RealClientTest, whose emulated game now and then cannot" \
  "open its fresh Xvfb's display; the native ./test runs it"
ctest --output-on-failure -j "${PLUGBOARD_JOBS:-6}" -LE not-emulated "$@"
echo "arm64 suite under qemu: $((SECONDS - start)) s in all"

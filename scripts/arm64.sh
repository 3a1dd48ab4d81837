#!/usr/bin/env bash
# Cross-builds the game and its test suite for arm64 in build/arm64 and runs the suite under
# qemu-aarch64 (./test --arm64). Extra arguments go to ctest (for example -R Routine).
#   scripts/arm64.sh --size   builds the Release game for arm64 (build/arm64-rel) and prints the
#                             size of its stripped binary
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
  exit 0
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

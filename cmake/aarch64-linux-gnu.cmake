# Cross-building for arm64 (the phones' architecture) with Debian's g++-aarch64-linux-gnu.
# Target libraries come from Debian's multiarch packages (libsdl2-dev:arm64 and the like) in
# /usr/lib/aarch64-linux-gnu; programs built here run under qemu-aarch64 (tests, discovery).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# As the Android NDK builds: every function and object in its own section, and the linker drops
# those nothing reaches (about 4 % of the game's binary).
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--gc-sections")
# The phones' Release is -O2, not -O3: a fifth smaller (1.32 MB stripped against 1.64 MB) for a
# logic frame of 16 us against 10 us on the same machine, well inside its 50 us.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags for arm64")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Release flags for arm64")

# The host's build tools, the target's libraries: the target's are found by the multiarch
# folder above, so a host library of the same name is never picked up.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)

# pkg-config must read the arm64 .pc files only.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# ctest and gtest discovery run target programs through the emulator. With the multiarch libc
# (libc6:arm64) the program's own loader in /lib serves: -L /usr/aarch64-linux-gnu would pair the
# cross package's loader with the multiarch libraries, and the runner then spins at start-up.
# Without it, the cross toolchain's libc under /usr/aarch64-linux-gnu is the only one there is.
find_program(PLUGBOARD_QEMU_AARCH64 qemu-aarch64 REQUIRED)
if(EXISTS /lib/ld-linux-aarch64.so.1)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUGBOARD_QEMU_AARCH64})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PLUGBOARD_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()

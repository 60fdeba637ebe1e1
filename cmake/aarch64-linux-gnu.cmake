# Cross-building for arm64 Linux on Debian (scripts/arm64): Debian's cross
# compilers and its multi-arch :arm64 libraries, found in their
# aarch64-linux-gnu folders beside the build machine's own. The programs the
# build makes and runs (the program's --help for the manual page, the tests)
# run under qemu's user-mode emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64's libraries")
find_program(KELVORA_QEMU_AARCH64 qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${KELVORA_QEMU_AARCH64})

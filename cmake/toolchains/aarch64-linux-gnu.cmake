# Cross build for 64-bit ARM Linux with Debian's cross compiler; the target's
# libraries come from Debian's arm64 multiarch packages, and the tests run
# under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_NM aarch64-linux-gnu-nm)
set(CMAKE_AR aarch64-linux-gnu-ar)
set(CMAKE_OBJCOPY aarch64-linux-gnu-objcopy)

# Host programs (python3, java) are found on the host; libraries, headers and
# packages only for the target.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run against the arm64 multiarch libraries under /, whose
# loader matches their libc; mixing the cross toolchain's loader with the
# multiarch libc hangs every thread start and fork.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/)

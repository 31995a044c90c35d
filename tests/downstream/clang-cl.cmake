# clang-cl and lld-link for the MSVC ABI (Debian's clang and lld), as a
# Windows developer's MSVC build would compile and link. There is no Windows
# SDK or MSVC runtime here, so programs built with it take no C runtime and
# no default libraries (msvc_host.c; the C++ of photos_c.cpp, which needs no
# standard library), and CMake's checks build no programs.
#   -DQVR_MSVC_TARGET=i686-pc-windows-msvc | x86_64-pc-windows-msvc
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QVR_MSVC_TARGET)
if(QVR_MSVC_TARGET MATCHES "^x86_64")
  set(CMAKE_SYSTEM_PROCESSOR AMD64)
else()
  set(CMAKE_SYSTEM_PROCESSOR X86)
endif()
find_program(CMAKE_C_COMPILER NAMES clang-cl clang-cl-14 REQUIRED)
set(CMAKE_CXX_COMPILER ${CMAKE_C_COMPILER})
find_program(CMAKE_LINKER NAMES lld-link lld-link-14 REQUIRED)
find_program(CMAKE_AR NAMES llvm-lib llvm-lib-14 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES llvm-rc llvm-rc-14)
find_program(CMAKE_MT NAMES llvm-mt llvm-mt-14)
set(CMAKE_C_COMPILER_TARGET ${QVR_MSVC_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${QVR_MSVC_TARGET})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_C_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_CXX_STANDARD_LIBRARIES "" CACHE STRING "" FORCE)
set(CMAKE_EXE_LINKER_FLAGS_INIT "/MANIFEST:NO")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

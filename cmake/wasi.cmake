# Cross-compiles for WebAssembly with Debian's clang and its WASI C and C++
# libraries (wasi-libc, libc++-dev-wasm32, libclang-rt-dev-wasm32): every tool
# as a WASI command module, which the page in web/ runs in a browser:
#   cmake -S . -B build/wasm --toolchain cmake/wasi.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(WASI ON)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# C for Brotli, which fonttottf's WOFF2 encoder compresses with.
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_SYSROOT /usr)
# An archive of WebAssembly objects needs LLVM's archiver, whose index the
# linker reads (binutils' ar makes none of them).
find_program(CMAKE_AR NAMES llvm-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES llvm-ranlib REQUIRED)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
# No exceptions in the frame, and none to unwind in a module.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,--strip-all")

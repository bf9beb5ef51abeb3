# Cross-compiles for DOS with Debian's clang and ld.lld: freestanding 16-bit
# code for a 386 or later, linked with frame/host/dos/dos_com.ld into .COM programs:
#   cmake -S . -B build/dos --toolchain cmake/dos.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(DOS ON)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_ASM_COMPILER clang)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(DOS_FLAGS "-m16 -march=i386 -ffreestanding -fno-pic -fno-pie -fno-stack-protector -ffunction-sections")
set(CMAKE_CXX_FLAGS_INIT "${DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-asynchronous-unwind-tables -nostdlib")
set(CMAKE_ASM_FLAGS_INIT "${DOS_FLAGS}")
# One segment of code, data and stack after the program segment prefix, as
# the file itself: no header, no relocations.
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld.lld -T ${CMAKE_CURRENT_LIST_DIR}/../frame/host/dos/dos_com.ld --oformat binary --gc-sections -o <TARGET> <OBJECTS> <LINK_LIBRARIES>")

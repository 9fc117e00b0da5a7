# Finds clang 14 and its libFuzzer runtime, which the fuzz targets are built with:
# FUZZ_CLANGXX, FUZZ_CLANGC, and FUZZ_TOOLCHAIN_FOUND when all of them are there. Read by
# run_fuzz_smoke.cmake and by the test build that builds the targets for the smoke test.
find_program(FUZZ_CLANGXX clang++-14)
find_program(FUZZ_CLANGC clang-14)
file(GLOB FUZZ_RUNTIME /usr/lib/llvm-14/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a)
if(FUZZ_CLANGXX AND FUZZ_CLANGC AND FUZZ_RUNTIME)
    set(FUZZ_TOOLCHAIN_FOUND ON)
else()
    set(FUZZ_TOOLCHAIN_FOUND OFF)
endif()

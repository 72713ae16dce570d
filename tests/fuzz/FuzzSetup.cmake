# Included from the top CMakeLists before any target: every object of a fuzz build carries the
# coverage that libFuzzer steers by. The sanitizers themselves come with DIALTRIM_FUZZ there.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "DIALTRIM_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link)

# Settings shared by every library, test, benchmark and fuzz target.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Rebuilds are much faster with ccache; it is optional.
find_program(PEMVIK_CCACHE ccache)
if(PEMVIK_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${PEMVIK_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${PEMVIK_CCACHE})
endif()

add_library(pemvik_common_cfg INTERFACE)
target_compile_features(pemvik_common_cfg INTERFACE cxx_std_20)
target_compile_options(pemvik_common_cfg INTERFACE
  -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual
  # Position-independent code need not assume that a function can be
  # replaced at run time: the window library exports none of ours.
  -fno-semantic-interposition)
target_compile_definitions(pemvik_common_cfg INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY)
target_include_directories(pemvik_common_cfg INTERFACE ${PROJECT_SOURCE_DIR})

if(PEMVIK_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # GCC's flow analysis gives false "may be used uninitialized" reports on
  # sanitizer-instrumented code (std::regex among others).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()
if(PEMVIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "PEMVIK_FUZZ needs clang (configure with CXX=clang++ CC=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(PEMVIK_TESTS)
  enable_testing()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(PEMVIK_BENCH)
  find_package(benchmark QUIET)
endif()

# pemvik_add_tests(<library> <folder> [LIBS extra...])
# One test program per *.cpp in <folder> (files named *_support.cpp are shared
# helpers linked into each of them), registered with CTest test by test. Programs
# named *ScreenTest run under testsupport/xsession.sh, the others offscreen.
function(pemvik_add_tests lib dir)
  if(NOT PEMVIK_TESTS OR PEMVIK_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${dir}/*_support.cpp ${dir}/support/*.cpp)
  list(REMOVE_ITEM sources ${support})
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target ${lib}_${name})
    add_executable(${target} ${src} ${support})
    target_link_libraries(${target} PRIVATE ${lib} pemvik_common_cfg pemvik_testsupport
      ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    if(name MATCHES "ScreenTest$")
      # The window as people meet it: shown on a private X server, keys sent through it,
      # read over the accessibility bus of a private session bus.
      set_target_properties(${target} PROPERTIES
        CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/testsupport/xsession.sh)
      gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT 300)
    else()
      gtest_discover_tests(${target}
        DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
    endif()
  endforeach()
endfunction()

# pemvik_add_benchmarks(<library> <folder> [LIBS extra...]): one program per *.cpp.
function(pemvik_add_benchmarks lib dir)
  if(NOT PEMVIK_BENCH OR PEMVIK_FUZZ OR NOT benchmark_FOUND)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${lib}_bench_${name} ${src})
    target_link_libraries(${lib}_bench_${name} PRIVATE ${lib} pemvik_common_cfg
      ${ARG_LIBS} benchmark::benchmark)
  endforeach()
endfunction()

# pemvik_add_fuzzers(<library> <folder> [LIBS extra...]): one libFuzzer program per *.cpp,
# and each file of <folder>/corpus/<name>/ runs as an ordinary test in every build.
function(pemvik_add_fuzzers lib dir)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME_WE)
    set(target fuzz_${name})
    if(PEMVIK_FUZZ)
      add_executable(${target} ${src})
      target_link_libraries(${target} PRIVATE ${lib} pemvik_common_cfg ${ARG_LIBS})
      target_link_options(${target} PRIVATE -fsanitize=fuzzer)
    elseif(PEMVIK_TESTS)
      # Replays the stored corpus through the same entry point.
      add_executable(${target}_replay ${src} ${PROJECT_SOURCE_DIR}/cmake/FuzzReplayMain.cpp)
      target_link_libraries(${target}_replay PRIVATE ${lib} pemvik_common_cfg ${ARG_LIBS})
      add_test(NAME ${target}_corpus
        COMMAND ${target}_replay ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/corpus/${name})
    endif()
  endforeach()
endfunction()

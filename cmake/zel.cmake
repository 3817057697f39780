# Build rules shared by every folder.

# The one place for the warning flags.
add_library(zel_warnings INTERFACE)
target_compile_options(zel_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wformat=2 -Wno-format-nonliteral)
# GCC 12 at -O3 warns of overlapping copies inside std::string's own
# assignments and concatenations (a false alarm of its inlining, not of
# this code).
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(zel_warnings INTERFACE -Wno-restrict)
endif()

# Checked builds (tools/sanitize). ZEL_SANITIZE builds everything with
# AddressSanitizer and UndefinedBehaviorSanitizer, the runtime shared so that
# the scan module loaded at run time shares it with the program; ZEL_FUZZ
# (clang) also instruments every library for libFuzzer and builds the fuzz
# targets with it.
option(ZEL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZEL_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(ZEL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-runtime-dir
                    OUTPUT_VARIABLE zel_runtime_dir OUTPUT_STRIP_TRAILING_WHITESPACE)
    add_link_options(-shared-libsan -Wl,-rpath,${zel_runtime_dir})
  endif()
endif()
if(ZEL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZEL_FUZZ needs clang (CXX=clang++ CC=clang)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# The C++ runtime is linked into each program and the scan module: loading
# and relocating the shared one is most of a short run's start-up. Their one
# interface is C, so neither side's runtime meets the other's. The checked
# builds keep the shared runtime that the sanitizers expect.
if(ZEL_SANITIZE)
  set(ZEL_RUNTIME_LINK "")
else()
  set(ZEL_RUNTIME_LINK -static-libstdc++ -static-libgcc)
endif()

# zel_program(NAME <program> LIBRARY <lib> SOURCES <files...>
#             [LINK <libs...>] [PROTECTED_LINK <libs...>] [REAL_LINK <libs...>]
#             [REDUCED <program>])
#
# Builds the program's sources twice, as static libraries <lib> and <lib>_r
# (the second with ZEL_REAL_MODE=1), and links main.cpp of the folder into the
# executables <program> and <program>R. Both are installed in bin/ with
# lower-case links beside them. REDUCED names a third executable, built from
# <lib>_reduced: the same sources with ZEL_REDUCED_BUILD=1, protected mode.
function(zel_program)
  cmake_parse_arguments(ARG "" "NAME;LIBRARY;REDUCED" "SOURCES;LINK;PROTECTED_LINK;REAL_LINK"
                        ${ARGN})
  set(variants protected real)
  if(ARG_REDUCED)
    list(APPEND variants reduced)
  endif()
  foreach(variant ${variants})
    if(variant STREQUAL "reduced")
      set(lib ${ARG_LIBRARY}_reduced)
      set(exe ${ARG_REDUCED})
      set(mode zel_mode_protected)
      set(extra ${ARG_PROTECTED_LINK})
    elseif(variant STREQUAL "real")
      set(lib ${ARG_LIBRARY}_r)
      set(exe ${ARG_NAME}R)
      set(mode zel_mode_real)
      set(extra ${ARG_REAL_LINK})
    else()
      set(lib ${ARG_LIBRARY})
      set(exe ${ARG_NAME})
      set(mode zel_mode_protected)
      set(extra ${ARG_PROTECTED_LINK})
    endif()
    add_library(${lib} STATIC ${ARG_SOURCES})
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${lib} PUBLIC zel_platform ${ARG_LINK} ${extra} PRIVATE zel_warnings)
    if(variant STREQUAL "real")
      target_compile_definitions(${lib} PUBLIC ZEL_REAL_MODE=1)
    elseif(variant STREQUAL "reduced")
      target_compile_definitions(${lib} PUBLIC ZEL_REDUCED_BUILD=1)
    endif()
    add_executable(${exe} main.cpp)
    target_link_libraries(${exe} PRIVATE ${lib} ${mode} zel_warnings)
    # Shared libraries that nothing in the program calls (the terminal
    # library in the line-mode programs) are not loaded at each start.
    target_link_options(${exe} PRIVATE LINKER:--as-needed ${ZEL_RUNTIME_LINK})
    install(TARGETS ${exe} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    string(TOLOWER ${exe} lower)
    install(CODE "execute_process(COMMAND ${CMAKE_COMMAND} -E create_symlink ${exe} \
\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${lower})")
  endforeach()
endfunction()

# zel_test(NAME <binary> SOURCES <files...> [LINK <libs...>])
#
# One GoogleTest binary per folder, its cases registered with CTest.
function(zel_test)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LINK" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_LINK} GTest::gtest_main zel_warnings)
  gtest_discover_tests(${ARG_NAME} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${ARG_NAME}."
    PROPERTIES ENVIRONMENT "ZEL_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
               ENVIRONMENT_MODIFICATION "ZEL_BIN_DIR=set:${CMAKE_BINARY_DIR}/bin")
endfunction()

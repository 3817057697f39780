# The keyboard and the text screen: the grid and its two back ends (ncurses
# for the programs, memory for tests), the key decoder and the code pages.
find_package(PkgConfig REQUIRED)
pkg_check_modules(NCURSESW REQUIRED IMPORTED_TARGET ncursesw)

target_sources(zel_platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/cell_grid.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp437.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp932.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/key_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_terminal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyboard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_ncurses.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminal_restore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/terminfo_keys.cpp
)
# Private: only the platform layer includes curses; programs get the library
# at link time all the same.
target_link_libraries(zel_platform PRIVATE PkgConfig::NCURSESW)
# The report converter empties its pipe on a thread of its own.
find_package(Threads REQUIRED)
target_link_libraries(zel_platform PUBLIC Threads::Threads)

if(BUILD_TESTING)
  # Draws cells and echoes keys on the terminal, for the tmux test.
  add_executable(zel_keyecho ${CMAKE_CURRENT_LIST_DIR}/keyecho.cpp)
  target_link_libraries(zel_keyecho PRIVATE zel_platform zel_mode_protected zel_warnings)

  zel_test(NAME terminal_test
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/cell_grid_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/code_page_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/key_decoder_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/report_terminal_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/keyboard_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/screen_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_test.cpp
    LINK zel_platform zel_mode_protected)
  add_dependencies(terminal_test zel_keyecho)
  # For running the binary by hand, outside CTest's environment.
  target_compile_definitions(terminal_test PRIVATE
    ZEL_DEFAULT_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ZEL_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
endif()

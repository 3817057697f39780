# The tests of ZELCMP, one binary.
zel_test(NAME cmp_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/command_line_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/compare_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/file_list_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/line_store_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/matcher_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/side_by_side_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_count_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/typed_ranges_test.cpp
  LINK cmp_lib zel_mode_protected)
# The step count loads libzeldir.so beside the test; the fallback and
# real-mode tests run the built programs.
add_dependencies(cmp_test ZELCMP ZELCMPR)
if(TARGET zeldir)
  add_dependencies(cmp_test zeldir)
endif()

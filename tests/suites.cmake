# vyk_add_test_suites(TARGET PREFIX): a CTest test PREFIX/Suite for every test suite of the
# GoogleTest program TARGET, listed from the program after each link (tests/list_suites.cmake).
# Call it in the directory that defines TARGET.
function(vyk_add_test_suites target prefix)
  set(listed ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DTEST_EXECUTABLE=$<TARGET_FILE:${target}> -DPREFIX=${prefix}
            -DOUT=${listed} -DTIMEOUT=120 -P ${CMAKE_SOURCE_DIR}/tests/list_suites.cmake
    BYPRODUCTS ${listed}
    VERBATIM)
  set(include ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include}
    "if(EXISTS \"${listed}\")\n"
    "  include(\"${listed}\")\n"
    "else()\n"
    "  add_test(${target}_not_built \"${CMAKE_COMMAND}\" -E false)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include})
endfunction()

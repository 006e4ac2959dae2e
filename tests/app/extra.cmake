# The program's own parts (options, prefs tool, autoplay bot, headless figures) from their library.
target_link_libraries(test_app PRIVATE pw_app)
# The program itself is run by these tests.
add_dependencies(test_app peoplewheel)
target_compile_definitions(test_app PRIVATE PEOPLEWHEEL="$<TARGET_FILE:peoplewheel>")
# The test-name check lists this build's tests.
target_compile_definitions(test_app PRIVATE PW_CTEST="${CMAKE_CTEST_COMMAND}" PW_BUILD_DIR="${CMAKE_BINARY_DIR}")

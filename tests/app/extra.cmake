# The program's own figures (src/app is linked into peoplewheel only).
target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/src/app/HeadlessStats.cpp)
# The program itself is run by these tests.
add_dependencies(test_app peoplewheel)
target_compile_definitions(test_app PRIVATE PEOPLEWHEEL="$<TARGET_FILE:peoplewheel>")

# The recorded autoplay run is replayed by the game program itself.
target_compile_definitions(test_scenarios PRIVATE PEOPLEWHEEL_BIN="$<TARGET_FILE:peoplewheel>"
    GOLDEN_DIR="${CMAKE_CURRENT_SOURCE_DIR}/scenarios/golden")
add_dependencies(test_scenarios peoplewheel)

# The program's own parts (src/app is linked into peoplewheel only): its figures and the autoplay bot.
target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/src/app/HeadlessStats.cpp
                                ${CMAKE_SOURCE_DIR}/src/app/AutoPlayer.cpp)
# The program itself is run by these tests.
add_dependencies(test_app peoplewheel)
target_compile_definitions(test_app PRIVATE PEOPLEWHEEL="$<TARGET_FILE:peoplewheel>")

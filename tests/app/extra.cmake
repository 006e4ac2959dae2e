# The program's own figures (src/app is linked into peoplewheel only).
target_sources(test_app PRIVATE ${CMAKE_SOURCE_DIR}/src/app/HeadlessStats.cpp)

# The kill test's child program. The folder's glob also collects writer/*.cpp into test_storage, whose
# main comes from gtest_main, so the writer's sources are taken out of it again.
get_target_property(storage_test_src test_storage SOURCES)
list(FILTER storage_test_src EXCLUDE REGEX "/storage/writer/")
set_target_properties(test_storage PROPERTIES SOURCES "${storage_test_src}")

add_executable(settings_writer ${CMAKE_CURRENT_SOURCE_DIR}/storage/writer/settings_writer.cpp)
target_link_libraries(settings_writer PRIVATE pw_storage)
target_compile_definitions(test_storage PRIVATE SETTINGS_WRITER="$<TARGET_FILE:settings_writer>")
add_dependencies(test_storage settings_writer)

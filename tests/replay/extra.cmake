# The recorder and the session's options are the program's; the recorded sessions are played back by
# the program itself.
target_link_libraries(test_replay PRIVATE pw_app)
add_dependencies(test_replay peoplewheel)
target_compile_definitions(test_replay PRIVATE PEOPLEWHEEL="$<TARGET_FILE:peoplewheel>")

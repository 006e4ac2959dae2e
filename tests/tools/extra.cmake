# The include check's own tests plant bad trees in a temporary folder.
target_link_libraries(test_tools PRIVATE pw_include_check)

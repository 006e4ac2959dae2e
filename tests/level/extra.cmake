# The level-data check plays the shipped rows with the autoplay bot, in process.
target_link_libraries(test_level PRIVATE pw_app)

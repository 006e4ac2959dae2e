# The presentation tests drive the window, GL, ImGui and SDL audio; those needing a display skip
# without one. Mesa and libdbus leak at exit, which AddressSanitizer would report.
target_link_libraries(test_present PRIVATE pw_present)
# The leak checker is turned off in AsanOptions.cpp.
# The font test plays levels with the autoplay bot.
target_link_libraries(test_present PRIVATE pw_app)

# The presentation tests drive the window, GL, ImGui and SDL audio; those needing a display skip
# without one. Mesa and libdbus leak at exit, which AddressSanitizer would report.
target_link_libraries(test_present PRIVATE pw_present)
# The leak checker is turned off in AsanOptions.cpp.
# The font test plays levels with the autoplay bot.
target_link_libraries(test_present PRIVATE pw_app)
# The window tests share one display: a window that comes up over another takes its focus and the
# pointer's place, and a tap then lands in the wrong window. They take turns; the other programs'
# tests run beside them.
set(test_properties RESOURCE_LOCK display)

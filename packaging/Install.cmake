# What `cmake --install` puts where, below the prefix (/usr for the Debian package), and the package
# itself (CPack's DEB generator; scripts/package builds it):
#   games/peoplewheel                                  the program
#   share/games/peoplewheel/                           its data (the assets folder)
#   share/applications/org.peoplewheel.PeopleWheel.desktop
#   share/metainfo/org.peoplewheel.PeopleWheel.metainfo.xml
#   share/icons/hicolor/NxN/apps/peoplewheel.png       N = 16 ... 512, drawn by scripts/make-icons
#   share/man/man6/peoplewheel.6.gz
#   share/doc/peoplewheel/copyright, changelog.gz
# Installing (and packaging) takes what is built and builds nothing more: a package wants the program,
# not every test and benchmark of the build folder (build the program first).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(pw_packaging ${CMAKE_SOURCE_DIR}/packaging)
set(pw_app_id org.peoplewheel.PeopleWheel)

install(TARGETS peoplewheel RUNTIME DESTINATION ${PW_INSTALL_BINDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${PW_INSTALL_ASSETSDIR})
install(FILES ${pw_packaging}/${pw_app_id}.desktop DESTINATION share/applications)
install(FILES ${pw_packaging}/${pw_app_id}.metainfo.xml DESTINATION share/metainfo)
foreach(size 16 22 24 32 48 64 128 256 512)
    install(FILES ${pw_packaging}/icons/${size}x${size}/peoplewheel.png
            DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()

# The manual page and the changelog go compressed, without a time stamp in the gzip header.
set(pw_gzipped)
foreach(file peoplewheel.6 changelog)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/${file}.gz
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                       COMMAND gzip -9nc ${pw_packaging}/${file} > ${CMAKE_BINARY_DIR}/packaging/${file}.gz
                       DEPENDS ${pw_packaging}/${file} VERBATIM)
    list(APPEND pw_gzipped ${CMAKE_BINARY_DIR}/packaging/${file}.gz)
endforeach()
add_custom_target(pw_packaging_files ALL DEPENDS ${pw_gzipped})
install(FILES ${CMAKE_BINARY_DIR}/packaging/peoplewheel.6.gz DESTINATION share/man/man6)
install(FILES ${pw_packaging}/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION share/doc/peoplewheel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peoplewheel)
# The program's own version string (platform/engine/Version.h) is the package's.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/platform/engine/Version.h pw_version_line REGEX "kVersion = \"")
string(REGEX REPLACE ".*kVersion = \"([^\"]+)\".*" "\\1" pw_version "${pw_version_line}")
set(CPACK_PACKAGE_VERSION ${pw_version})
set(CPACK_PACKAGE_CONTACT "People Wheel developers <developers@peoplewheel.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "roll a wheel of people along a track high above the ground")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A casual 3D game: steer a rolling ring of small people along a track high\n\
above the ground. People on the track join the ring, walls are climbed and gaps\n\
bridged with members left behind, and every level ends on a staircase of\n\
multiplier blocks. Money buys more people at the start and offline income.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://peoplewheel.org")
# The shared libraries' packages, found by dpkg-shlibdeps; the font the game writes its labels in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, xdg-utils")
include(CPack)

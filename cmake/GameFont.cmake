# The CJK font cut down at build time to the glyphs the game can show (scripts/game-font.py, with
# Debian's fonttools): build/<dir>/fonts/peoplewheel-cjk.ttf, about 70 KB instead of 5 MB, and
# GameGlyphs.h, the same characters for the UI drawer. The UI builds its glyph atlas once at start
# from that font; when the file is missing it falls back to the system font, with a logged warning.
set(PW_SYSTEM_FONT "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc" CACHE FILEPATH
    "The CJK font the game's font is cut from (face 0)")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(PW_PYFTSUBSET pyftsubset)
if(NOT PW_PYFTSUBSET)
    message(WARNING "pyftsubset (Debian package fonttools) is missing: the game will draw its texts in "
                    "the system font (scripts/bootstrap installs it)")
    set(PW_PYFTSUBSET "")
endif()
set(PW_FONT_DIR "${CMAKE_BINARY_DIR}/fonts")
set(PW_GAME_FONT "${PW_FONT_DIR}/peoplewheel-cjk.ttf")
file(GLOB_RECURSE pw_font_inputs CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h"
    "${CMAKE_SOURCE_DIR}/assets/*.json" "${CMAKE_SOURCE_DIR}/assets/*.csv" "${CMAKE_SOURCE_DIR}/assets/*.txt")
add_custom_command(
    OUTPUT "${PW_FONT_DIR}/font.stamp"
    BYPRODUCTS "${PW_GAME_FONT}" "${PW_FONT_DIR}/GameGlyphs.h" "${PW_FONT_DIR}/glyphs.txt"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/scripts/game-font.py" --out "${PW_FONT_DIR}"
            --font "${PW_SYSTEM_FONT}" --pyftsubset "${PW_PYFTSUBSET}"
            "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/assets"
    DEPENDS "${CMAKE_SOURCE_DIR}/scripts/game-font.py" ${pw_font_inputs}
    COMMENT "Cutting the CJK font down to the game's glyphs"
    VERBATIM)
add_custom_target(pw_font ALL DEPENDS "${PW_FONT_DIR}/font.stamp")

# The page: build/web/ (index.html, game.js, game.wasm, game.data, the game's own pages under assets/).
# The program is the same peoplewheel as on the desktop, with the browser's window loop
# (src/platform/web) in place of the desktop's (present/Present.cpp).
set(PW_WEB_OUT "${CMAKE_SOURCE_DIR}/build/web" CACHE PATH "Where the page is written")

# The desktop presentation less its window loop, and the browser's presentation layer over it.
get_target_property(pw_present_src pw_present SOURCES)
list(FILTER pw_present_src EXCLUDE REGEX "/platform/present/Present\\.cpp$")
set_property(TARGET pw_present PROPERTY SOURCES ${pw_present_src})
# The font is packed with the assets; there is no system font in a browser.
target_compile_definitions(pw_present PRIVATE PW_GAME_FONT="/fonts/peoplewheel-cjk.ttf" PW_SYSTEM_FONT="")
pw_layer(pw_web FOLDERS platform/web LINKS pw_present pw_storage)
target_link_libraries(peoplewheel PRIVATE pw_web)

set(pw_page "${CMAKE_SOURCE_DIR}/src/platform/web/page")
file(GLOB_RECURSE pw_asset_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
add_dependencies(peoplewheel pw_font)
set_target_properties(peoplewheel PROPERTIES
    OUTPUT_NAME game
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${PW_WEB_OUT}"
    LINK_DEPENDS "${pw_page}/pre.js;${pw_page}/library-funcs.json;${PW_FONT_DIR}/font.stamp;${pw_asset_files}")
target_link_options(peoplewheel PRIVATE
    "--pre-js=${pw_page}/pre.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/assets@/assets"
    "--preload-file=${PW_GAME_FONT}@/fonts/peoplewheel-cjk.ttf"
    -lidbfs.js
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=67108864
    -sEXPORTED_FUNCTIONS=_main,_pw_state,_pw_probe
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
    # What SDL's audio calls from its own JavaScript (a file: the names begin with a dollar sign).
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${pw_page}/library-funcs.json")

add_custom_target(peoplewheel_web ALL
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${pw_page}/index.html" "${PW_WEB_OUT}/index.html"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/assets/docs" "${PW_WEB_OUT}/assets/docs"
    COMMAND "${CMAKE_COMMAND}" -E copy_if_different "${CMAKE_SOURCE_DIR}/packaging/icons/256x256/peoplewheel.png"
            "${PW_WEB_OUT}/icon.png"
    DEPENDS peoplewheel "${pw_page}/index.html"
    COMMENT "Writing the page to ${PW_WEB_OUT}"
    VERBATIM)

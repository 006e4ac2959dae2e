# The browser build's libraries, under the names the desktop build finds them by. scripts/web builds
# them with emscripten from Debian's source packages into PW_WEB_PREFIX (SDL2, Bullet, Dear ImGui with
# its SDL2 and OpenGL ES 3 backends, stb, SQLite) and copies the header-only glm and nlohmann-json.
set(PW_WEB_PREFIX "${CMAKE_SOURCE_DIR}/build/web-deps/prefix" CACHE PATH "Libraries built for the browser")
if(NOT EXISTS "${PW_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "No browser libraries in ${PW_WEB_PREFIX}: build with scripts/web")
endif()
set(pw_web_include "${PW_WEB_PREFIX}/include")
set(pw_web_lib "${PW_WEB_PREFIX}/lib")

function(pw_web_library name)
    cmake_parse_arguments(arg "" "" "INCLUDES;LIBS;OPTIONS;DEFINES" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${arg_INCLUDES}"
        INTERFACE_LINK_LIBRARIES "${arg_LIBS}"
        INTERFACE_LINK_OPTIONS "${arg_OPTIONS}"
        INTERFACE_COMPILE_DEFINITIONS "${arg_DEFINES}")
endfunction()

pw_web_library(glm::glm INCLUDES "${pw_web_include}")
pw_web_library(nlohmann_json::nlohmann_json INCLUDES "${pw_web_include}")
pw_web_library(SQLite::SQLite3 INCLUDES "${pw_web_include}" LIBS "${pw_web_lib}/libsqlite3.a")
pw_web_library(SDL2::SDL2 INCLUDES "${pw_web_include}/SDL2" LIBS "${pw_web_lib}/libSDL2.a")
# WebGL 2 is OpenGL ES 3.0; the GL functions come from emscripten's own library.
pw_web_library(OpenGL::GL OPTIONS "-sUSE_WEBGL2=1;-sMIN_WEBGL_VERSION=2;-sMAX_WEBGL_VERSION=2")
pw_web_library(PkgConfig::BULLET INCLUDES "${pw_web_include}/bullet"
    LIBS "${pw_web_lib}/libBulletDynamics.a;${pw_web_lib}/libBulletCollision.a;${pw_web_lib}/libLinearMath.a")
pw_web_library(PkgConfig::IMGUI INCLUDES "${pw_web_include}/imgui;${pw_web_include}/stb;${pw_web_include}"
    LIBS "${pw_web_lib}/libimgui.a;${pw_web_lib}/libstb.a")
# No threads: nothing to link (see engine::kThreads).
pw_web_library(Threads::Threads)

# The game catches exceptions in a few places (bad data, a throwing handler); emscripten's JavaScript
# exception support is the one its prebuilt libraries here offer.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Standard headers this emscripten's C++ library lacks (src/platform/web/compat). Its coroutine types
# live in std::experimental, which clang 14 takes with a warning on every coroutine.
include_directories(SYSTEM "${CMAKE_SOURCE_DIR}/src/platform/web/compat")
add_compile_options(-Wno-deprecated-experimental-coroutine)

# Precompiled headers (PW_PCH, on in the builds of scripts/test and scripts/web): the standard library,
# glm and JSON headers that nearly every source includes are parsed once per build instead of once per
# source, which takes about a third off each compile. Two headers are made: one for the game's libraries
# and programs, one (with googletest) for the tests. Every other target reuses one of them; the compiler
# checks that each use matches the options it was made with (GCC's -Winvalid-pch, clang's own check).
# Only outside headers go in: a change to one of the game's own headers rebuilds what includes it, as
# without them. The sources still include what they use, which the player's build (scripts/play) and
# clang-tidy (scripts/lint), both without these headers, check. The browser's page is the same with them
# or without (its wasm is byte for byte the same).
set(PW_PCH_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
    <fstream> <functional> <map> <memory> <mutex> <optional> <set> <sstream> <string> <string_view>
    <unordered_map> <utility> <vector> <glm/glm.hpp> <glm/gtc/quaternion.hpp> <glm/gtc/matrix_transform.hpp>
    <nlohmann/json.hpp>)

# GCC 12 reports its known false bounds and overflow warnings from inside libstdc++'s inlined string
# code (std::string's operator+, memcpy into the short-string buffer) when those headers come
# precompiled: their system-header status does not reach diagnostics raised after inlining. The builds
# without these headers (the player's, the browser's, clang-tidy's) keep the warnings.
if(PW_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()

# The game's header, made with the engine core (the lowest layer; every other layer has its options).
function(pw_pch_make target)
    if(PW_PCH)
        target_precompile_headers(${target} PRIVATE ${PW_PCH_HEADERS})
    endif()
endfunction()

# pw_pch_use(target [TESTS]): the target compiles with the game's header, or with the tests' one.
function(pw_pch_use target)
    if(NOT PW_PCH)
        return()
    endif()
    if(ARGN STREQUAL "TESTS")
        target_precompile_headers(${target} REUSE_FROM pw_test_support)
    else()
        target_precompile_headers(${target} REUSE_FROM pw_core)
    endif()
endfunction()

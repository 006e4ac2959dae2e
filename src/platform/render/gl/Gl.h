#pragma once
// The GL entry points, called directly: OpenGL 3.3 core on the desktop (the GL dispatch library
// exports them), OpenGL ES 3.0 in the browser (WebGL2). The shaders are written once, in the subset
// both offer, without a version line: kShaderHeader, put in front of every stage by LinkProgram, names
// the language and sets highp defaults on GL ES (a shader may still ask for mediump where it wants).
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#define PW_GL_ES 1
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#define PW_GL_ES 0
#endif

namespace render {

#if PW_GL_ES
inline constexpr const char* kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n";
// The version line Dear ImGui's GL backend writes into its own shaders.
inline constexpr const char* kImGuiGlslVersion = "#version 300 es";
#else
inline constexpr const char* kShaderHeader = "#version 330 core\n";
inline constexpr const char* kImGuiGlslVersion = "#version 330 core";
#endif

// Compiles and links a program from vertex and fragment shader bodies (kShaderHeader is added); 0 with
// a logged error, naming `what`, when either stage does not compile or the program does not link.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, const char* what);
} // namespace render

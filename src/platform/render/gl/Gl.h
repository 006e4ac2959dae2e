#pragma once
// OpenGL 3.3 core entry points, called directly (the GL dispatch library exports them). Shaders stay
// within what OpenGL ES 3.0 offers, so a phone or browser build changes only this header and the
// shader version line.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

namespace render {
// Compiles and links a program from vertex and fragment shader bodies (the version line is added);
// 0 with a logged error, naming `what`, when either stage does not compile or the program does not link.
GLuint LinkProgram(const char* vertexBody, const char* fragmentBody, const char* what);
} // namespace render

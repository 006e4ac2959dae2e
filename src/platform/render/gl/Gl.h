#pragma once
// OpenGL 3.3 core entry points, called directly (the GL dispatch library exports them). Shaders stay
// within what OpenGL ES 3.0 offers, so a phone or browser build changes only this header and the
// shader version line.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>

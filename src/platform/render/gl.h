#pragma once
// The one place that includes OpenGL. Desktop builds use the 3.3 core profile
// with prototypes from the system library; the web/phone build uses OpenGL ES 3.0.
// Only renderer and window sources include this file; headless code never does.
#if defined(__EMSCRIPTEN__) || defined(RACER_GLES)
#include <GLES3/gl3.h>
#define RACER_GL_ES 1
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#define RACER_GL_ES 0
#endif

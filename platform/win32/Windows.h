#pragma once
// windows.h for the Win32 platform files. Everywhere else GL/gl.h is compiled
// with APIENTRY and WINGDIAPI given on the command line, so that it leaves
// windows.h out; here windows.h brings its own definitions of them.

#undef APIENTRY
#undef WINGDIAPI
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

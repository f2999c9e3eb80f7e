#pragma once
// Included ahead of every file of the browser build (the compiler's -include):
// the immediate-mode calls and the few state calls that emscripten's OpenGL
// emulation gets wrong or rejects go to the page's own versions
// (GlCompat.js), which keep OpenGL's rules and hand whole primitives to the
// emulation as vertex arrays:
//   - every vertex carries every attribute, whatever was set between
//     glBegin and glEnd (the emulation needs them alike at every vertex);
//   - quads and polygons become triangles, any number of them, from
//     glBegin or from vertex arrays (drawn with indices or without);
//   - wide and smooth lines become triangles with a soft edge (WebGL draws
//     lines one pixel wide and hard), from glBegin or from vertex arrays;
//   - hints, line smoothing and the read buffer, which WebGL lacks, are
//     kept or dropped rather than raising errors.
// The native builds never see this file.

#ifdef __cplusplus
extern "C" {
#endif

void dunes_glBegin(unsigned int mode);
void dunes_glEnd(void);
void dunes_glVertex2f(float x, float y);
void dunes_glVertex2i(int x, int y);
void dunes_glVertex3f(float x, float y, float z);
void dunes_glVertex3fv(const float* v);
void dunes_glColor3f(float r, float g, float b);
void dunes_glColor4f(float r, float g, float b, float a);
void dunes_glNormal3f(float x, float y, float z);
void dunes_glNormal3fv(const float* v);
void dunes_glTexCoord2f(float s, float t);
void dunes_glTexCoord2fv(const float* v);
void dunes_glLineWidth(float width);
void dunes_glHint(unsigned int target, unsigned int mode);
void dunes_glEnable(unsigned int cap);
void dunes_glDisable(unsigned int cap);
void dunes_glReadBuffer(unsigned int mode);
void dunes_glDrawArrays(unsigned int mode, int first, int count);
void dunes_glDrawElements(unsigned int mode, int count, unsigned int type, const void* indices);
// The multitexture entry points the extension registry looks up.
void dunes_glActiveTextureARB(unsigned int texture);
void dunes_glMultiTexCoord2fARB(unsigned int texture, float s, float t);
void dunes_glClientActiveTextureARB(unsigned int texture);
// The buffer binding the extension registry looks up, which keeps the
// emulation from drawing from a buffer that is no longer bound.
void dunes_glBindBufferARB(unsigned int target, unsigned int buffer);

#ifdef __cplusplus
}
#endif

#define glBegin dunes_glBegin
#define glEnd dunes_glEnd
#define glVertex2f dunes_glVertex2f
#define glVertex2i dunes_glVertex2i
#define glVertex3f dunes_glVertex3f
#define glVertex3fv dunes_glVertex3fv
#define glColor3f dunes_glColor3f
#define glColor4f dunes_glColor4f
#define glNormal3f dunes_glNormal3f
#define glNormal3fv dunes_glNormal3fv
#define glTexCoord2f dunes_glTexCoord2f
#define glTexCoord2fv dunes_glTexCoord2fv
#define glLineWidth dunes_glLineWidth
#define glHint dunes_glHint
#define glEnable dunes_glEnable
#define glDisable dunes_glDisable
#define glReadBuffer dunes_glReadBuffer
#define glDrawArrays dunes_glDrawArrays
#define glDrawElements dunes_glDrawElements

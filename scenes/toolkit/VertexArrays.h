#pragma once
// How the scenes hand their geometry to OpenGL: client-side vertex arrays of
// OpenGL 1.1, one interleaved record per vertex carrying every attribute its
// batch uses, drawn with one glDrawArrays or glDrawElements. The arrays belong
// to their callers, sized once; nothing is allocated here. Each draw enables
// the client arrays it needs and disables them again, so none is left on for
// a later draw. Colour comes from the current colour unless the record has
// its own.
//
// The records are interleaved, and indices 16-bit, because that is the form a
// GL emulation over WebGL takes without copying: one buffer, one stride.

#include <GL/gl.h>

#include <cstddef>
#include <cstdint>
#include <span>

namespace scenes {

// A textured, lit vertex: the skies, the bodies, the crystal.
struct TexturedVertex {
    float s, t;
    float nx, ny, nz;
    float x, y, z;
};

// A textured vertex on both texture units at once (the same coordinates on
// each): scene 1's surface.
struct TwoUnitVertex {
    float s, t;
    float x, y, z;
};

// A textured point of the 2D projection: glyphs, the bulb, the panel.
struct TexturedPoint {
    float s, t;
    float x, y;
};

// Untextured points in the current colour.
struct Point2 {
    float x, y;
};
struct Point3 {
    float x, y, z;
};

// An untextured point with its own colour.
struct ColouredPoint {
    float r, g, b, a;
    float x, y;
};

// mode is a primitive of glBegin's (GL_TRIANGLES, GL_QUADS, GL_LINES, ...).
void drawArrays(GLenum mode, std::span<const TexturedVertex> vertices);
void drawArrays(GLenum mode, std::span<const TwoUnitVertex> vertices);
void drawArrays(GLenum mode, std::span<const TexturedPoint> vertices);
void drawArrays(GLenum mode, std::span<const Point2> vertices);
void drawArrays(GLenum mode, std::span<const Point3> vertices);
void drawArrays(GLenum mode, std::span<const ColouredPoint> vertices);
// The vertices in the order the indices give.
void drawElements(GLenum mode, std::span<const TexturedVertex> vertices, std::span<const std::uint16_t> indices);
void drawElements(GLenum mode, std::span<const Point3> vertices, std::span<const std::uint16_t> indices);

// A mesh of TexturedVertex records handed to OpenGL once and drawn from
// there, for geometry that stays put between frames (a sky) or is drawn
// several times a frame (a body and its glows): where the driver offers
// buffer objects, the records and indices are copied into two of them, so
// that a GL over WebGL keeps them on the GPU's side instead of sending the
// arrays again at every draw. Without buffer objects the spans themselves are
// drawn, and must then stay unchanged while they are. Needs the GL context
// from upload on, and at destruction once it has uploaded.
class MeshBuffers {
public:
    MeshBuffers() = default;
    ~MeshBuffers();
    MeshBuffers(const MeshBuffers&) = delete;
    MeshBuffers& operator=(const MeshBuffers&) = delete;

    // Replaces what the mesh draws. The buffers are sized at the first
    // upload for reserve records (at least the vertices given) and the
    // indices given, and only grow where a later upload needs more.
    void upload(std::span<const TexturedVertex> vertices, std::span<const std::uint16_t> indices,
                std::size_t reserve = 0);
    // The uploaded indices as one glDrawElements of mode (a mode WebGL has:
    // GL_TRIANGLES, GL_TRIANGLE_STRIP, ...).
    void draw(GLenum mode) const;

private:
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    std::size_t vertexBytes_ = 0; // as allocated
    std::size_t indexBytes_ = 0;
    std::span<const TexturedVertex> vertices_;
    std::span<const std::uint16_t> indices_;
};

// Quads drawn from indices: their corners, four a quad, and the same quads as
// triangles, laid out once by splitQuads: each quad (a, b, c, d) as (a, b, d)
// and (b, c, d), the split llvmpipe makes of a quad itself, so that a mesh
// draws the same pixels down llvmpipe's shorter path for triangle lists. The
// triangles are drawn; the corners are kept to say what the quads were.
// Not for every quad: some of the scenes' flat quads, rectangles on screen,
// come out different in a few pixels as triangles, and so stay quads.
struct IndexedQuads {
    std::span<const std::uint16_t> corners;
    std::span<const std::uint16_t> triangles;
};
constexpr std::size_t triangleCornersFor(std::size_t quadCorners) { return quadCorners / 4 * 6; }
// triangles holds triangleCornersFor(corners.size()) indices.
void splitQuads(std::span<const std::uint16_t> corners, std::span<std::uint16_t> triangles);
void drawQuads(std::span<const TwoUnitVertex> vertices, IndexedQuads quads);

} // namespace scenes

#include "scenes/toolkit/VertexArrays.h"

#include "glext/ExtensionRegistry.h"

#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstddef>

namespace scenes {

namespace {

template <class Vertex>
constexpr GLsizei strideOf = GLsizei(sizeof(Vertex));

// Both texture units take the same coordinates: the second unit's array is
// set on the client side, where no multitexture entry point means one unit.
void secondUnitTexCoords(const TwoUnitVertex* first, bool on)
{
    const auto clientActiveTexture = glext::extensionRegistry.glClientActiveTextureARB;
    if (clientActiveTexture == nullptr)
        return;
    clientActiveTexture(GL_TEXTURE1_ARB);
    if (on) {
        glTexCoordPointer(2, GL_FLOAT, strideOf<TwoUnitVertex>, &first->s);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    clientActiveTexture(GL_TEXTURE0_ARB);
}

// The arrays of one record type on and off; the pointers start at first.
void enableArrays(const TexturedVertex* first)
{
    glTexCoordPointer(2, GL_FLOAT, strideOf<TexturedVertex>, &first->s);
    glNormalPointer(GL_FLOAT, strideOf<TexturedVertex>, &first->nx);
    glVertexPointer(3, GL_FLOAT, strideOf<TexturedVertex>, &first->x);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const TexturedVertex*)
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void enableArrays(const TwoUnitVertex* first)
{
    glTexCoordPointer(2, GL_FLOAT, strideOf<TwoUnitVertex>, &first->s);
    glVertexPointer(3, GL_FLOAT, strideOf<TwoUnitVertex>, &first->x);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
    secondUnitTexCoords(first, true);
}
void disableArrays(const TwoUnitVertex* first)
{
    secondUnitTexCoords(first, false);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void enableArrays(const TexturedPoint* first)
{
    glTexCoordPointer(2, GL_FLOAT, strideOf<TexturedPoint>, &first->s);
    glVertexPointer(2, GL_FLOAT, strideOf<TexturedPoint>, &first->x);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const TexturedPoint*)
{
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

void enableArrays(const Point2* first)
{
    glVertexPointer(2, GL_FLOAT, strideOf<Point2>, &first->x);
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const Point2*) { glDisableClientState(GL_VERTEX_ARRAY); }

void enableArrays(const Point3* first)
{
    glVertexPointer(3, GL_FLOAT, strideOf<Point3>, &first->x);
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const Point3*) { glDisableClientState(GL_VERTEX_ARRAY); }

void enableArrays(const ColouredPoint* first)
{
    glColorPointer(4, GL_FLOAT, strideOf<ColouredPoint>, &first->r);
    glVertexPointer(2, GL_FLOAT, strideOf<ColouredPoint>, &first->x);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const ColouredPoint*)
{
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}

template <class Vertex>
void draw(GLenum mode, std::span<const Vertex> vertices)
{
    if (vertices.empty())
        return;
    enableArrays(vertices.data());
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
    disableArrays(vertices.data());
}

template <class Vertex>
void draw(GLenum mode, std::span<const Vertex> vertices, std::span<const std::uint16_t> indices)
{
    if (indices.empty())
        return;
    enableArrays(vertices.data());
    glDrawElements(mode, GLsizei(indices.size()), GL_UNSIGNED_SHORT, indices.data());
    disableArrays(vertices.data());
}

} // namespace

void drawArrays(GLenum mode, std::span<const TexturedVertex> vertices) { draw(mode, vertices); }
void drawArrays(GLenum mode, std::span<const TwoUnitVertex> vertices) { draw(mode, vertices); }
void drawArrays(GLenum mode, std::span<const TexturedPoint> vertices) { draw(mode, vertices); }
void drawArrays(GLenum mode, std::span<const Point2> vertices) { draw(mode, vertices); }
void drawArrays(GLenum mode, std::span<const Point3> vertices) { draw(mode, vertices); }
void drawArrays(GLenum mode, std::span<const ColouredPoint> vertices) { draw(mode, vertices); }

void drawElements(GLenum mode, std::span<const TexturedVertex> vertices, std::span<const std::uint16_t> indices)
{
    draw(mode, vertices, indices);
}
void drawElements(GLenum mode, std::span<const Point3> vertices, std::span<const std::uint16_t> indices)
{
    draw(mode, vertices, indices);
}

void splitQuads(std::span<const std::uint16_t> corners, std::span<std::uint16_t> triangles)
{
    for (std::size_t q = 0; q < corners.size() / 4 && q * 6 + 5 < triangles.size(); ++q) {
        const std::uint16_t* quad = &corners[q * 4];
        const std::array<std::uint16_t, 6> split{quad[0], quad[1], quad[3], quad[1], quad[2], quad[3]};
        std::copy(split.begin(), split.end(), triangles.begin() + std::ptrdiff_t(q * 6));
    }
}

void drawQuads(std::span<const TwoUnitVertex> vertices, IndexedQuads quads)
{
    draw(GL_TRIANGLES, vertices, quads.triangles);
}

} // namespace scenes

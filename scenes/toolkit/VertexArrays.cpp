/*
 * Sets up OpenGL 1.1 client arrays for each interleaved record type, draws them with glDrawArrays
 * or glDrawElements, and turns the arrays off again. Each record type has an
 * enableArrays/disableArrays pair, chosen by overload from the pointer type. The same pair serves
 * MeshBuffers' buffer-object path, because fieldAt turns a null first into byte offsets within the
 * bound array buffer. splitQuads turns quad corner lists into triangle lists once, for drawQuads.
 */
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

// Where a field of the record at first lies: in memory, or, for records at
// the start of the bound array buffer (first null), its offset there.
template <class Vertex>
const void* fieldAt(const Vertex* first, std::size_t offset)
{
    // A null first turns the field offset into a pointer value, the form gl*Pointer takes for an
    // offset into a bound array buffer; TexturedVertex's x, for example, lies 20 bytes in, after
    // five floats.
    if (first == nullptr)
        return reinterpret_cast<const void*>(offset);
    return reinterpret_cast<const unsigned char*>(first) + offset;
}

// Both texture units take the same coordinates: the second unit's array is
// set on the client side, where no multitexture entry point means one unit.
void secondUnitTexCoords(const TwoUnitVertex* first, bool on)
{
    // Without glClientActiveTextureARB nothing is set, and only unit 0 gets coordinates.
    const auto clientActiveTexture = glext::extensionRegistry.glClientActiveTextureARB;
    if (clientActiveTexture == nullptr)
        return;
    clientActiveTexture(GL_TEXTURE1_ARB);
    if (on) {
        glTexCoordPointer(2, GL_FLOAT, strideOf<TwoUnitVertex>, fieldAt(first, offsetof(TwoUnitVertex, s)));
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    // Switching back to unit 0 keeps later texcoord pointer and client-state calls on the first
    // unit; disableArrays relies on this for the disable that follows.
    clientActiveTexture(GL_TEXTURE0_ARB);
}

// The arrays of one record type on and off; the pointers start at first.
void enableArrays(const TexturedVertex* first)
{
    glTexCoordPointer(2, GL_FLOAT, strideOf<TexturedVertex>, fieldAt(first, offsetof(TexturedVertex, s)));
    glNormalPointer(GL_FLOAT, strideOf<TexturedVertex>, fieldAt(first, offsetof(TexturedVertex, nx)));
    glVertexPointer(3, GL_FLOAT, strideOf<TexturedVertex>, fieldAt(first, offsetof(TexturedVertex, x)));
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
    glTexCoordPointer(2, GL_FLOAT, strideOf<TwoUnitVertex>, fieldAt(first, offsetof(TwoUnitVertex, s)));
    glVertexPointer(3, GL_FLOAT, strideOf<TwoUnitVertex>, fieldAt(first, offsetof(TwoUnitVertex, x)));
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
    glTexCoordPointer(2, GL_FLOAT, strideOf<TexturedPoint>, fieldAt(first, offsetof(TexturedPoint, s)));
    glVertexPointer(2, GL_FLOAT, strideOf<TexturedPoint>, fieldAt(first, offsetof(TexturedPoint, x)));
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
    glVertexPointer(2, GL_FLOAT, strideOf<Point2>, fieldAt(first, offsetof(Point2, x)));
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const Point2*) { glDisableClientState(GL_VERTEX_ARRAY); }

void enableArrays(const Point3* first)
{
    glVertexPointer(3, GL_FLOAT, strideOf<Point3>, fieldAt(first, offsetof(Point3, x)));
    glEnableClientState(GL_VERTEX_ARRAY);
}
void disableArrays(const Point3*) { glDisableClientState(GL_VERTEX_ARRAY); }

void enableArrays(const ColouredPoint* first)
{
    glColorPointer(4, GL_FLOAT, strideOf<ColouredPoint>, fieldAt(first, offsetof(ColouredPoint, r)));
    glVertexPointer(2, GL_FLOAT, strideOf<ColouredPoint>, fieldAt(first, offsetof(ColouredPoint, x)));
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
    // An empty span draws nothing and changes no client state.
    if (vertices.empty())
        return;
    enableArrays(vertices.data());
    glDrawArrays(mode, 0, GLsizei(vertices.size()));
    disableArrays(vertices.data());
}

template <class Vertex>
void draw(GLenum mode, std::span<const Vertex> vertices, std::span<const std::uint16_t> indices)
{
    // Only the indices are checked. With none there is nothing to draw, and the vertices are only
    // whatever the indices reach into.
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

namespace {

// Buffer objects are used only when all five entry points are present; if any one is missing,
// every MeshBuffers draws from client arrays.
bool hasBufferObjects()
{
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    return gl.glGenBuffersARB != nullptr && gl.glBindBufferARB != nullptr && gl.glBufferDataARB != nullptr &&
           gl.glBufferSubDataARB != nullptr && gl.glDeleteBuffersARB != nullptr;
}

// Fills the buffer bound at target with bytes, reallocating it only where
// allocated (updated) is smaller than wanted.
void fillBound(GLenum target, const void* data, std::size_t bytes, std::size_t& allocated, std::size_t wanted,
               GLenum usage)
{
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    // The buffer grows to the larger of the data and the wanted room, and a null glBufferDataARB
    // only allocates. Reserving 100 TexturedVertex records (3200 bytes) while giving 50 (1600
    // bytes) allocates 3200 and writes 1600.
    if (allocated < std::max(bytes, wanted)) {
        allocated = std::max(bytes, wanted);
        gl.glBufferDataARB(target, GLsizeiptrARB(allocated), nullptr, usage);
    }
    // An empty span skips the write, so no null data pointer reaches glBufferSubDataARB.
    if (bytes > 0)
        gl.glBufferSubDataARB(target, 0, GLsizeiptrARB(bytes), data);
}

} // namespace

MeshBuffers::~MeshBuffers()
{
    // Both names come from one glGenBuffersARB call, so a nonzero vertex buffer means the index
    // buffer exists as well.
    if (vertexBuffer_ != 0 && glext::extensionRegistry.glDeleteBuffersARB != nullptr) {
        const std::array<GLuint, 2> names{vertexBuffer_, indexBuffer_};
        glext::extensionRegistry.glDeleteBuffersARB(GLsizei(names.size()), names.data());
    }
}

void MeshBuffers::upload(std::span<const TexturedVertex> vertices, std::span<const std::uint16_t> indices,
                         std::size_t reserve)
{
    // The spans are kept on both paths because the client-array draw reads them only at draw time.
    vertices_ = vertices;
    indices_ = indices;
    if (!hasBufferObjects())
        return;
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    // Names are made at the first upload only; later uploads refill the same two buffers.
    if (vertexBuffer_ == 0) {
        std::array<GLuint, 2> names{};
        gl.glGenBuffersARB(GLsizei(names.size()), names.data());
        vertexBuffer_ = names[0];
        indexBuffer_ = names[1];
    }
    // Reserved room means the records change from frame to frame.
    const GLenum usage = reserve > 0 ? GL_STREAM_DRAW_ARB : GL_STATIC_DRAW_ARB;
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer_);
    fillBound(GL_ARRAY_BUFFER_ARB, vertices.data(), vertices.size_bytes(), vertexBytes_,
              reserve * sizeof(TexturedVertex), usage);
    // Unbinding after each fill keeps the array pointers of later client-array draws from being
    // read as offsets into this buffer.
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer_);
    // Index buffers get no reserve: they hold the indices given and grow only when a later upload
    // brings more.
    fillBound(GL_ELEMENT_ARRAY_BUFFER_ARB, indices.data(), indices.size_bytes(), indexBytes_, 0, usage);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

void MeshBuffers::draw(GLenum mode) const
{
    if (indices_.empty())
        return;
    // vertexBuffer_ stays 0 when buffer objects were missing at upload, so the kept spans are
    // drawn as client arrays.
    if (vertexBuffer_ == 0) {
        scenes::draw(mode, vertices_, indices_);
        return;
    }
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, vertexBuffer_);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBuffer_);
    // A null TexturedVertex pointer picks that record's overload and makes fieldAt return offsets
    // into the bound buffer; the null index pointer is likewise offset 0 in the element buffer.
    const TexturedVertex* atStart = nullptr;
    enableArrays(atStart);
    glDrawElements(mode, GLsizei(indices_.size()), GL_UNSIGNED_SHORT, nullptr);
    disableArrays(atStart);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
    gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
}

void splitQuads(std::span<const std::uint16_t> corners, std::span<std::uint16_t> triangles)
{
    // Only whole quads are split, and only as many as triangles has room for: 10 corners give 2
    // quads and 12 indices, and the leftover 2 corners are dropped.
    for (std::size_t q = 0; q < corners.size() / 4 && q * 6 + 5 < triangles.size(); ++q) {
        const std::uint16_t* quad = &corners[q * 4];
        // Both triangles keep the quad's winding order.
        const std::array<std::uint16_t, 6> split{quad[0], quad[1], quad[3], quad[1], quad[2], quad[3]};
        std::copy(split.begin(), split.end(), triangles.begin() + std::ptrdiff_t(q * 6));
    }
}

void drawQuads(std::span<const TwoUnitVertex> vertices, IndexedQuads quads)
{
    draw(GL_TRIANGLES, vertices, quads.triangles);
}

} // namespace scenes

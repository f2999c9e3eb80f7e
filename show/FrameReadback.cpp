/*
 * Reads frames back one behind, through two slots used in turn. start fills slot next_ and flips
 * it, take empties the older waiting slot, and waiting_ counts the slots that are full. With
 * pixel-pack buffers, start queues glReadPixels into a buffer and take maps it and flips its rows.
 * Without them, or after a GL error while allocating them, start reads at once into plain vectors
 * and take copies them out.
 */
#include "show/FrameReadback.h"

#include "glext/ExtensionRegistry.h"
#include "platform/ReadPixels.h"

#include <cstring>

namespace show {

namespace {

std::size_t rgbBytes(int width, int height) { return std::size_t(width) * std::size_t(height) * 3; }

bool pixelBuffersOffered()
{
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    return gl.hasGLExtension("GL_ARB_pixel_buffer_object") && gl.glGenBuffersARB && gl.glBindBufferARB &&
           gl.glBufferDataARB && gl.glMapBufferARB && gl.glUnmapBufferARB && gl.glDeleteBuffersARB;
}

// GL counts rows from the bottom; images count them from the top.
void copyFlipped(const std::uint8_t* bottomFirst, std::uint8_t* rgb, int width, int height)
{
    const std::size_t stride = std::size_t(width) * 3;
    // Output row 0 is the buffer's last row; with height 480 it comes from row 479.
    for (int row = 0; row < height; ++row)
        std::memcpy(rgb + std::size_t(row) * stride, bottomFirst + std::size_t(height - 1 - row) * stride, stride);
}

} // namespace

FrameReadback::FrameReadback(int width, int height) : width_(width), height_(height)
{
    if (!pixelBuffersOffered()) {
        for (std::vector<std::uint8_t>& frame : plain_)
            frame.resize(rgbBytes(width, height));
        return;
    }
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    gl.glGenBuffersARB(GLsizei(buffers_.size()), buffers_.data());
    for (const GLuint buffer : buffers_) {
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffer);
        gl.glBufferDataARB(GL_PIXEL_PACK_BUFFER_ARB, GLsizeiptrARB(rgbBytes(width, height)), nullptr,
                           GL_STREAM_READ_ARB);
    }
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    if (glGetError() != GL_NO_ERROR) { // the driver said yes but could not: read plainly
        gl.glDeleteBuffersARB(GLsizei(buffers_.size()), buffers_.data());
        // Zeroed names make buffered() false, so later calls take the plain path.
        buffers_ = {};
        for (std::vector<std::uint8_t>& frame : plain_)
            frame.resize(rgbBytes(width, height));
    }
}

FrameReadback::~FrameReadback()
{
    if (buffered())
        glext::extensionRegistry.glDeleteBuffersARB(GLsizei(buffers_.size()), buffers_.data());
}

bool FrameReadback::start()
{
    // Both slots hold frames not yet taken; another start would overwrite the frame take still has
    // to return.
    if (waiting_ == 2)
        return false;
    const int slot = next_;
    if (!buffered()) {
        // Read now; this read turns the rows top first itself.
        if (!platform::readFramebufferRgb(plain_[std::size_t(slot)].data(), width_, height_))
            return false;
    } else {
        const glext::ExtensionRegistry& gl = glext::extensionRegistry;
        // Alignment 1 keeps rows packed at width * 3 bytes, matching the buffer size and
        // copyFlipped's stride: width 101 gives 303-byte rows, not 304.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers_[std::size_t(slot)]);
        // With a pack buffer bound, the null pointer means offset 0 in that buffer, and the call
        // need not wait for the copy.
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
        if (glGetError() != GL_NO_ERROR)
            return false;
    }
    // The slot flips and the count rises only on success, so a failed read leaves both as they
    // were.
    next_ = 1 - next_;
    ++waiting_;
    return true;
}

bool FrameReadback::take(std::uint8_t* rgb)
{
    if (waiting_ == 0 || rgb == nullptr)
        return false;
    // With one frame waiting, it sits in the slot just used, 1 - next_; with two, the older one
    // sits in next_, since start alternates slots.
    const int slot = waiting_ == 2 ? next_ : 1 - next_; // the older of two is where the next start goes
    // The frame counts as taken even when the mapping below fails, so a failed take still frees
    // its slot.
    --waiting_;
    if (!buffered()) {
        std::memcpy(rgb, plain_[std::size_t(slot)].data(), plain_[std::size_t(slot)].size());
        return true;
    }
    const glext::ExtensionRegistry& gl = glext::extensionRegistry;
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, buffers_[std::size_t(slot)]);
    const auto* bytes = static_cast<const std::uint8_t*>(gl.glMapBufferARB(GL_PIXEL_PACK_BUFFER_ARB, GL_READ_ONLY_ARB));
    if (bytes != nullptr)
        copyFlipped(bytes, rgb, width_, height_);
    // A failed unmap makes the result false even after the copy, because GL then treats the
    // buffer's contents as undefined.
    const bool unmapped = bytes != nullptr && gl.glUnmapBufferARB(GL_PIXEL_PACK_BUFFER_ARB) == GL_TRUE;
    gl.glBindBufferARB(GL_PIXEL_PACK_BUFFER_ARB, 0);
    return unmapped;
}

} // namespace show

/*
 * Builds an off-screen OpenGL framebuffer object whose colour is a renderbuffer (optionally
 * multisampled) or, through createSampled, a linearly filtered texture, with a 16-bit depth
 * renderbuffer beside it. createWith first checks that the context offers framebuffer objects,
 * loads their entry points into gl_ through the caller's procAddress, then allocates storage at
 * width x height and attaches it. Once created, bind draws into it, bindWindow goes back to the
 * default framebuffer, and blitTo copies the whole picture into a PictureRect of the default
 * framebuffer.
 */
#include "platform/Framebuffer.h"

#include <algorithm>
#include <cstddef>

namespace platform {

namespace {

// Accepts a version string that starts with one digit from 3 to 9 and a dot, such as "3.3 ..." or
// "4.6 ..."; "2.1 ..." fails, and so does a null string (no current context).
bool contextIsAtLeast3()
{
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version != nullptr && version[0] >= '3' && version[0] <= '9' && version[1] == '.';
}

bool contextOffersFramebufferObjectExtension()
{
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr)
        return false;
    const char* name = "GL_ARB_framebuffer_object";
    const std::size_t length = sizeof("GL_ARB_framebuffer_object") - 1;
    // Walks the space-separated list name by name, so a longer name that merely begins with the
    // wanted one does not count.
    for (const char* p = extensions; *p != '\0';) {
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        if (std::size_t(end - p) == length && std::equal(p, end, name))
            return true;
        // Steps over the space; at the terminator p stays there and the loop ends.
        p = *end == ' ' ? end + 1 : end;
    }
    return false;
}

// A driver names its entry points whether or not the context offers them:
// the version (3.0 has framebuffer objects, multisampled ones too) or the
// extension decides.
bool contextHasFramebufferObjects(bool multisampled)
{
    return contextIsAtLeast3() || (!multisampled && contextOffersFramebufferObjectExtension());
}

template <typename T>
void lookUp(T& entry, Framebuffer::ProcAddress procAddress, const char* name)
{
    // Null when the driver names no such entry point; load checks for that.
    entry = reinterpret_cast<T>(procAddress(name));
}

} // namespace

bool Framebuffer::Calls::load(ProcAddress procAddress, bool multisampled)
{
    lookUp(genFramebuffers, procAddress, "glGenFramebuffers");
    lookUp(deleteFramebuffers, procAddress, "glDeleteFramebuffers");
    lookUp(bindFramebuffer, procAddress, "glBindFramebuffer");
    lookUp(genRenderbuffers, procAddress, "glGenRenderbuffers");
    lookUp(deleteRenderbuffers, procAddress, "glDeleteRenderbuffers");
    lookUp(bindRenderbuffer, procAddress, "glBindRenderbuffer");
    lookUp(renderbufferStorage, procAddress, "glRenderbufferStorage");
    lookUp(renderbufferStorageMultisample, procAddress, "glRenderbufferStorageMultisample");
    lookUp(framebufferRenderbuffer, procAddress, "glFramebufferRenderbuffer");
    lookUp(framebufferTexture2D, procAddress, "glFramebufferTexture2D");
    lookUp(checkFramebufferStatus, procAddress, "glCheckFramebufferStatus");
    lookUp(blitFramebuffer, procAddress, "glBlitFramebuffer");
    // Only the storage call that this kind of buffer will use has to exist.
    const bool storage = multisampled ? renderbufferStorageMultisample != nullptr : renderbufferStorage != nullptr;
    return genFramebuffers && deleteFramebuffers && bindFramebuffer && genRenderbuffers && deleteRenderbuffers &&
           bindRenderbuffer && storage && framebufferRenderbuffer && framebufferTexture2D && checkFramebufferStatus &&
           blitFramebuffer;
}

void Framebuffer::store(std::uint32_t renderbuffer, GLenum format) const
{
    gl_.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // samples_ above 0 picks multisampled storage, which load made sure of.
    if (samples_ > 0)
        gl_.renderbufferStorageMultisample(GL_RENDERBUFFER, samples_, format, width_, height_);
    else
        gl_.renderbufferStorage(GL_RENDERBUFFER, format, width_, height_);
}

void Framebuffer::createColourTexture()
{
    // Remembers the caller's bound texture so that creating this one leaves that binding as it
    // was.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Null data only allocates the level; its contents stay undefined until drawn.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, GLuint(bound));
}

bool Framebuffer::create(int width, int height, int samples, ProcAddress procAddress)
{
    return createWith(width, height, samples, false, procAddress);
}

bool Framebuffer::createSampled(int width, int height, ProcAddress procAddress)
{
    return createWith(width, height, 0, true, procAddress);
}

bool Framebuffer::createWith(int width, int height, int samples, bool sampled, ProcAddress procAddress)
{
    // Releases any earlier buffer first, so create may be called again, say at a new size.
    destroy();
    const bool multisampled = samples > 0;
    // On failure nothing is allocated, and width_, height_ and samples_ keep their old values.
    if (!contextHasFramebufferObjects(multisampled) || !gl_.load(procAddress, multisampled))
        return false;
    width_ = width;
    height_ = height;
    samples_ = samples;
    if (sampled) {
        createColourTexture();
    } else {
        gl_.genRenderbuffers(1, &colour_);
        store(colour_, GL_RGBA8);
    }
    gl_.genRenderbuffers(1, &depth_);
    store(depth_, GL_DEPTH_COMPONENT16);
    gl_.bindRenderbuffer(GL_RENDERBUFFER, 0);
    gl_.genFramebuffers(1, &framebuffer_);
    // On success this framebuffer is left bound, so drawing goes into it at once.
    gl_.bindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    if (sampled)
        gl_.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    else
        gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    gl_.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // An incomplete framebuffer is released entirely; destroy also binds the default framebuffer
    // back.
    if (gl_.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        destroy();
        return false;
    }
    return true;
}

void Framebuffer::destroy()
{
    if (framebuffer_ != 0) {
        // Binds the default framebuffer before deleting, so drawing does not stay aimed at a
        // deleted object.
        gl_.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl_.deleteFramebuffers(1, &framebuffer_);
    }
    if (colour_ != 0)
        gl_.deleteRenderbuffers(1, &colour_);
    if (depth_ != 0)
        gl_.deleteRenderbuffers(1, &depth_);
    if (texture_ != 0)
        glDeleteTextures(1, &texture_);
    // The zeroed names make destroy safe to repeat and turn bind, bindWindow and blitTo into
    // no-ops.
    framebuffer_ = colour_ = depth_ = texture_ = 0;
}

void Framebuffer::bind(GLenum target) const
{
    if (framebuffer_ != 0)
        gl_.bindFramebuffer(target, framebuffer_);
}

void Framebuffer::bindWindow(GLenum target) const
{
    // Does nothing before create, which leaves the default framebuffer bound as it already is.
    if (framebuffer_ != 0)
        gl_.bindFramebuffer(target, 0);
}

void Framebuffer::blitTo(const PictureRect& to, GLenum filter) const
{
    // Copies all of the buffer, from its lower-left corner, into the rectangle, scaling with
    // filter where the sizes differ.
    if (framebuffer_ != 0)
        gl_.blitFramebuffer(0, 0, width_, height_, to.x, to.y, to.x + to.width, to.y + to.height, GL_COLOR_BUFFER_BIT,
                            filter);
}

} // namespace platform

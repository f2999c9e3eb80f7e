#pragma once
// Reading drawn frames back one frame behind: a frame's transfer starts into
// a pixel-pack buffer right after it is drawn, and its bytes are taken after
// the next frame has been drawn, so a driver that copies on its own can do so
// while the next frame is being drawn. Where the GL has no pixel-buffer
// objects, the transfer is a plain glReadPixels at the start, with the same
// bytes.

#include <GL/gl.h>

#include <array>
#include <cstdint>
#include <vector>

namespace show {

class FrameReadback {
public:
    // width x height frames of the current context, which must stay current.
    FrameReadback(int width, int height);
    ~FrameReadback();
    FrameReadback(const FrameReadback&) = delete;
    FrameReadback& operator=(const FrameReadback&) = delete;

    // Starts reading the frame just drawn. At most two frames are in
    // flight: false (and nothing started) when two are waiting to be taken,
    // or when the GL reports an error.
    bool start();
    // The oldest frame started and not yet taken, as RGB, top row first
    // (width x height x 3 bytes into rgb). False when none is waiting or the
    // bytes cannot be had.
    bool take(std::uint8_t* rgb);

    // Whether the transfers go through pixel-pack buffers.
    bool buffered() const { return buffers_[0] != 0; }
    int waiting() const { return waiting_; }

private:
    int width_;
    int height_;
    std::array<GLuint, 2> buffers_{};                // pixel-pack buffers; 0 without them
    std::array<std::vector<std::uint8_t>, 2> plain_; // the fallback's frames
    int next_ = 0;                                   // slot the next start uses
    int waiting_ = 0;                                // frames started and not taken
};

} // namespace show

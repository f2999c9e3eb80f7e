// The full-screen step-down's upscale on the software renderer: the show
// drawn at 720 x 540 (a frame of each of five scenes), scaled into
// 1440 x 1080 as each presentation does (the window cleared first, for the
// bars), by each way the driver offers: the framebuffer blit the letterbox
// uses (platform::Letterbox), a textured quad, a zoomed pixel copy.
// Processor time of the process (llvmpipe's threads included) per
// presentation, against the goal of 4 ms; and the worst frame's PSNR against
// the GL_LINEAR blit (goal: 35 dB or more; 99 stands for the same bytes).

#define GL_GLEXT_PROTOTYPES
#include "bench/Clocks.h"
#include "platform/Display.h"
#include "platform/Framebuffer.h"
#include "platform/ReadPixels.h"
#include "show/OfflineShow.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int sourceWidth = 720, sourceHeight = 540;
constexpr int targetWidth = 1440, targetHeight = 1080;
constexpr int rounds = 30;

enum class Way { blitLinear, blitNearest, quadLinear, quadNearest, copyZoom, quadNoDepth, clearOnly };
const char* const wayNames[] = {"blit, GL_LINEAR", "blit, GL_NEAREST", "textured quad, GL_LINEAR",
                                "textured quad, GL_NEAREST", "glCopyPixels, zoom 2", "quad, colour-only target",
                                "the bars' clear alone"};

double psnr(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

platform::Display* theDisplay = nullptr;
void* procAddress(const char* name) { return theDisplay->procAddress(name); }

} // namespace

int main()
{
    // Frames of the show as the step-down draws them, one per scene or so.
    std::vector<std::vector<std::uint8_t>> frames;
    {
        show::OfflineShow show(sourceWidth, sourceHeight);
        std::string error;
        if (!show.open(error)) {
            std::fprintf(stderr, "bench_capture_upscale: %s\n", error.c_str());
            return 1;
        }
        // Each scene a few seconds after its start (a scene fades in from
        // its first frame drawn).
        for (const double t : {10.0, 26.0, 44.0, 74.0, 104.0}) {
            for (double lead = t - 4.0; lead < t; lead += 0.5) {
                show.seek(lead);
                show.drawFrame(lead);
            }
            show.seek(t);
            show.drawFrame(t);
            frames.emplace_back(std::size_t(sourceWidth) * sourceHeight * 3);
            show.readFrame(frames.back().data());
        }
    }
    std::unique_ptr<platform::Display> display = platform::createHeadlessDisplay(targetWidth, targetHeight);
    theDisplay = display.get();
    if (!display->openSession() || !display->createWindow("upscale", targetWidth, targetHeight, false) ||
        !display->createContext()) {
        std::fprintf(stderr, "bench_capture_upscale: no headless display\n");
        return 1;
    }
    platform::Framebuffer picture;
    if (!picture.create(sourceWidth, sourceHeight, 0, &procAddress)) {
        std::fprintf(stderr, "bench_capture_upscale: no framebuffer objects\n");
        return 1;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A target of colour alone, no depth, in BGRA.
    GLuint targetTexture = 0, targetFramebuffer = 0;
    glGenTextures(1, &targetTexture);
    glBindTexture(GL_TEXTURE_2D, targetTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, targetWidth, targetHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(procAddress("glGenFramebuffers"));
    auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(procAddress("glBindFramebuffer"));
    auto framebufferTexture2D = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(procAddress("glFramebufferTexture2D"));
    genFramebuffers(1, &targetFramebuffer);
    bindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
    framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, targetTexture, 0);
    bindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, texture);

    std::printf("%d x %d scaled to %d x %d, %zu frames of the show, %d presentations each; load %.2f\n",
                sourceWidth, sourceHeight, targetWidth, targetHeight, frames.size(), rounds, bench::loadAverage());
    std::printf("%-26s %12s %10s   %s\n", "way", "ms / frame", "PSNR dB", "goal: 4 ms, 35 dB");
    std::vector<std::vector<std::uint8_t>> reference(frames.size());
    for (const Way way : {Way::blitLinear, Way::blitNearest, Way::quadLinear, Way::quadNearest, Way::copyZoom, Way::quadNoDepth, Way::clearOnly}) {
        const GLint filter = way == Way::quadNearest ? GL_NEAREST : GL_LINEAR;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        double seconds = 0;
        double worstPsnr = 99;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            // GL's rows run bottom up.
            std::vector<std::uint8_t> rows(frames[f].size());
            const std::size_t stride = std::size_t(sourceWidth) * 3;
            for (int y = 0; y < sourceHeight; ++y)
                std::copy_n(frames[f].begin() + std::ptrdiff_t(stride * std::size_t(sourceHeight - 1 - y)), stride,
                            rows.begin() + std::ptrdiff_t(stride * std::size_t(y)));
            // In the byte order llvmpipe's fast path for plain textured quads takes.
            std::vector<std::uint8_t> bgra(std::size_t(sourceWidth) * sourceHeight * 4);
            for (std::size_t i = 0; i < std::size_t(sourceWidth) * sourceHeight; ++i) {
                bgra[4 * i] = rows[3 * i + 2];
                bgra[4 * i + 1] = rows[3 * i + 1];
                bgra[4 * i + 2] = rows[3 * i];
                bgra[4 * i + 3] = 255;
            }
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sourceWidth, sourceHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         bgra.data());
            picture.bind(GL_FRAMEBUFFER);
            glViewport(0, 0, sourceWidth, sourceHeight);
            glMatrixMode(GL_PROJECTION);
            glLoadIdentity();
            glOrtho(0, sourceWidth, 0, sourceHeight, -1, 1);
            glMatrixMode(GL_MODELVIEW);
            glLoadIdentity();
            glRasterPos2i(0, 0);
            glDrawPixels(sourceWidth, sourceHeight, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
            glFinish();

            const double start = bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
            for (int r = 0; r < rounds; ++r) {
                picture.bind(GL_READ_FRAMEBUFFER);
                picture.bindWindow(GL_DRAW_FRAMEBUFFER);
                if (way == Way::quadNoDepth)
                    bindFramebuffer(GL_FRAMEBUFFER, targetFramebuffer);
                glClear(GL_COLOR_BUFFER_BIT);
                switch (way) {
                case Way::blitLinear: picture.blitTo({0, 0, targetWidth, targetHeight}, GL_LINEAR); break;
                case Way::blitNearest: picture.blitTo({0, 0, targetWidth, targetHeight}, GL_NEAREST); break;
                case Way::copyZoom:
                    glViewport(0, 0, targetWidth, targetHeight);
                    glMatrixMode(GL_PROJECTION);
                    glLoadIdentity();
                    glOrtho(0, targetWidth, 0, targetHeight, -1, 1);
                    glRasterPos2i(0, 0);
                    glPixelZoom(2, 2);
                    glCopyPixels(0, 0, sourceWidth, sourceHeight, GL_COLOR);
                    glPixelZoom(1, 1);
                    break;
                case Way::quadNearest:
                case Way::quadNoDepth:
                case Way::quadLinear:
                    glViewport(0, 0, targetWidth, targetHeight);
                    glMatrixMode(GL_PROJECTION);
                    glLoadIdentity();
                    glMatrixMode(GL_MODELVIEW);
                    glEnable(GL_TEXTURE_2D);
                    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
                    glBegin(GL_QUADS);
                    glTexCoord2f(0, 0); glVertex2f(-1, -1);
                    glTexCoord2f(1, 0); glVertex2f(1, -1);
                    glTexCoord2f(1, 1); glVertex2f(1, 1);
                    glTexCoord2f(0, 1); glVertex2f(-1, 1);
                    glEnd();
                    glDisable(GL_TEXTURE_2D);
                    break;
                case Way::clearOnly: break;
                }
                glFinish();
            }
            seconds += bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start;
            if (way == Way::quadNoDepth)
                bindFramebuffer(GL_READ_FRAMEBUFFER, targetFramebuffer);
            else
                picture.bindWindow(GL_READ_FRAMEBUFFER);
            std::vector<std::uint8_t> result(std::size_t(targetWidth) * targetHeight * 3);
            platform::readFramebufferRgb(result.data(), targetWidth, targetHeight);
            if (way == Way::blitLinear)
                reference[f] = result;
            else if (way != Way::clearOnly)
                worstPsnr = std::min(worstPsnr, psnr(result, reference[f]));
        }
        const double ms = 1000 * seconds / double(rounds * int(frames.size()));
        const bool fast = ms <= 4.0;
        if (way == Way::blitLinear || way == Way::clearOnly)
            std::printf("%-26s %12.2f %10s   %s\n", wayNames[int(way)], ms, "", fast ? "met" : "not met");
        else
            std::printf("%-26s %12.2f %10.1f   %s\n", wayNames[int(way)], ms, worstPsnr,
                        fast && worstPsnr >= 35 ? "met" : "not met");
    }
    return 0;
}

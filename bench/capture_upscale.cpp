// The full-screen step-down's upscale on the software renderer: the show
// drawn smaller (a frame of each of five scenes) at heights the step-down
// takes under a 1080-line screen, scaled into 1440 x 1080 as each
// presentation does. Two ways: the GL_LINEAR framebuffer blit the letterbox
// used to make (the window cleared first, for the bars), and the letterbox's
// presentation itself (platform::Letterbox::present: a textured quad from
// the picture's own colour texture, the bars alone cleared). Processor time
// of the process (llvmpipe's threads included) per presentation, against
// the goal of 4 ms; and the worst frame's PSNR against the blit (goal: 35 dB
// or more; 99 stands for the same bytes).
// Last, what one flat-coloured quad over the whole window costs, no
// texture at all: the renderer's cost of writing 1440 x 1080 pixels there,
// the floor under any upscale drawn as a quad.

#define GL_GLEXT_PROTOTYPES
#include "bench/Clocks.h"
#include "platform/Display.h"
#include "platform/Framebuffer.h"
#include "platform/Letterbox.h"
#include "platform/ReadPixels.h"
#include "show/OfflineShow.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int targetWidth = 1440, targetHeight = 1080;
constexpr int rounds = 20;
constexpr double goalMs = 4.0;
constexpr double goalDb = 35.0;

using Rgb = std::vector<std::uint8_t>;

double psnr(const Rgb& a, const Rgb& b)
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

// Frames of the show at width x height, rows bottom up as GL takes them;
// empty when the show cannot open.
std::vector<Rgb> showFrames(int width, int height)
{
    std::vector<Rgb> frames;
    show::OfflineShow show(width, height);
    std::string error;
    if (!show.open(error)) {
        std::fprintf(stderr, "bench_capture_upscale: %s\n", error.c_str());
        return frames;
    }
    // Each scene a few seconds after its start (a scene fades in from its
    // first frame drawn).
    for (const double t : {10.0, 26.0, 44.0, 74.0, 104.0}) {
        for (double lead = t - 2.0; lead < t; lead += 0.5) {
            show.seek(lead);
            show.drawFrame(lead);
        }
        show.seek(t);
        show.drawFrame(t);
        Rgb top(std::size_t(width) * std::size_t(height) * 3);
        show.readFrame(top.data());
        Rgb& rows = frames.emplace_back(top.size());
        const std::size_t stride = std::size_t(width) * 3;
        for (int y = 0; y < height; ++y)
            std::copy_n(top.begin() + std::ptrdiff_t(stride * std::size_t(height - 1 - y)), stride,
                        rows.begin() + std::ptrdiff_t(stride * std::size_t(y)));
    }
    return frames;
}

// Draws a frame into whatever framebuffer is bound, pixel for pixel.
void drawFrame(const Rgb& rows, int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glDrawPixels(width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    glFinish();
}

Rgb readWindow()
{
    Rgb result(std::size_t(targetWidth) * targetHeight * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    platform::readFramebufferRgb(result.data(), targetWidth, targetHeight);
    return result;
}

// Processor milliseconds per call of present, over rounds calls.
template <typename Present>
double timed(Present present)
{
    const double start = bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    for (int r = 0; r < rounds; ++r) {
        present();
        glFinish();
    }
    return 1000 * (bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - start) / rounds;
}

struct Row {
    double blitMs = 0, presentMs = 0, worstDb = 99;
};

Row measure(const std::vector<Rgb>& frames, int width, int height)
{
    Row row;
    platform::Framebuffer blitSource;
    platform::Letterbox letterbox;
    if (!blitSource.create(width, height, 0, &procAddress) || !letterbox.create(width, height, &procAddress)) {
        std::fprintf(stderr, "bench_capture_upscale: no framebuffer objects\n");
        return row;
    }
    const platform::PictureRect to = platform::fitPicture(width, height, targetWidth, targetHeight);
    for (const Rgb& frame : frames) {
        blitSource.bind(GL_FRAMEBUFFER);
        drawFrame(frame, width, height);
        row.blitMs += timed([&] {
            blitSource.bind(GL_READ_FRAMEBUFFER);
            blitSource.bindWindow(GL_DRAW_FRAMEBUFFER);
            glClear(GL_COLOR_BUFFER_BIT);
            blitSource.blitTo(to, GL_LINEAR);
        });
        const Rgb reference = readWindow();

        letterbox.rebind();
        drawFrame(frame, width, height);
        // Whatever else is in the window goes: the bars must be drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        row.presentMs += timed([&] { letterbox.present(targetWidth, targetHeight); });
        row.worstDb = std::min(row.worstDb, psnr(readWindow(), reference));
        letterbox.rebind();
    }
    row.blitMs /= double(frames.size());
    row.presentMs /= double(frames.size());
    blitSource.destroy();
    letterbox.destroy();
    return row;
}

double floorMs()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, targetWidth, targetHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glColor3f(0.5f, 0.25f, 0.75f);
    return timed([] {
        glBegin(GL_QUADS);
        glVertex2f(-1.0f, -1.0f);
        glVertex2f(1.0f, -1.0f);
        glVertex2f(1.0f, 1.0f);
        glVertex2f(-1.0f, 1.0f);
        glEnd();
    });
}

} // namespace

int main()
{
    // Heights the step-down takes (multiples of 24) and the half height,
    // an integer ratio it does not take.
    const int heights[] = {480, 528, 540, 600, 720, 864};
    std::vector<std::vector<Rgb>> frames;
    for (const int height : heights) {
        frames.push_back(showFrames(height * 4 / 3, height));
        if (frames.back().empty())
            return 1;
    }
    std::unique_ptr<platform::Display> display = platform::createHeadlessDisplay(targetWidth, targetHeight);
    theDisplay = display.get();
    if (!display->openSession() || !display->createWindow("upscale", targetWidth, targetHeight, false) ||
        !display->createContext()) {
        std::fprintf(stderr, "bench_capture_upscale: no headless display\n");
        return 1;
    }
    std::printf("the show scaled into %d x %d, %zu frames a size, %d presentations each; load %.2f\n", targetWidth,
                targetHeight, frames[0].size(), rounds, bench::loadAverage());
    std::printf("%-10s %12s %16s %10s   %s\n", "drawn at", "blit ms", "letterbox ms", "PSNR dB", "goal: 4 ms, 35 dB");
    for (std::size_t i = 0; i < std::size(heights); ++i) {
        const int width = heights[i] * 4 / 3;
        const Row row = measure(frames[i], width, heights[i]);
        const bool met = row.presentMs <= goalMs && row.worstDb >= goalDb;
        std::printf("%4d x %-4d %12.2f %16.2f %10.1f   %s\n", width, heights[i], row.blitMs, row.presentMs, row.worstDb,
                    met ? "met" : "not met");
    }
    std::printf("the floor: one flat quad over %d x %d, %.2f ms\n", targetWidth, targetHeight, floorMs());
    return 0;
}

// Where the software renderer's fragment work goes at 640 x 480: the whole
// show at 5 frames a second, and for each scene the fragments its frames
// send through the fragment stage (GL_ARB_pipeline_statistics_query) beside
// the samples that pass every test and reach the picture (an occlusion
// query), in screens (640 x 480 fragments) per frame, mean and most. The
// difference is work shaded for nothing: fragments hidden by nearer ones or
// refused by the alpha test, which a different draw order, a depth pre-pass
// or culling might spare.
//
//   bench_capture_fragments [FPS]

#define GL_GLEXT_PROTOTYPES
#include "Clocks.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

struct SceneFigures {
    int frames = 0;
    double shaded = 0;    // screens, summed over frames
    double passed = 0;
    double mostShaded = 0;
    double mostPassed = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int fps = argc > 1 ? std::atoi(argv[1]) : 5;
    if (fps < 1 || fps > 60) {
        std::fprintf(stderr, "usage: bench_capture_fragments [FPS, 1 to 60]\n");
        return 2;
    }
    show::OfflineShow show;
    std::string error;
    if (!show.open(error)) {
        std::fprintf(stderr, "bench_capture_fragments: %s\n", error.c_str());
        return 1;
    }
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr || std::string(extensions).find("GL_ARB_pipeline_statistics_query") == std::string::npos) {
        std::fprintf(stderr, "bench_capture_fragments: the renderer counts no fragment invocations\n");
        return 1;
    }
    GLuint queries[2] = {};
    glGenQueries(2, queries);
    constexpr double screen = double(show::OfflineShow::width) * show::OfflineShow::height;
    std::array<SceneFigures, show::sceneCount> scenes{};
    const long frames = show::showFrameCount(fps);
    for (long k = 0; k < frames; ++k) {
        const double t = double(k) / fps;
        show.seek(t);
        glBeginQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB, queries[0]);
        glBeginQuery(GL_SAMPLES_PASSED, queries[1]);
        const int scene = show.drawFrame(t);
        glEndQuery(GL_SAMPLES_PASSED);
        glEndQuery(GL_FRAGMENT_SHADER_INVOCATIONS_ARB);
        GLuint64 shaded = 0, passed = 0;
        glGetQueryObjectui64v(queries[0], GL_QUERY_RESULT, &shaded);
        glGetQueryObjectui64v(queries[1], GL_QUERY_RESULT, &passed);
        if (scene < 0 || scene >= show::sceneCount)
            continue;
        SceneFigures& s = scenes[std::size_t(scene)];
        ++s.frames;
        s.shaded += double(shaded) / screen;
        s.passed += double(passed) / screen;
        s.mostShaded = std::max(s.mostShaded, double(shaded) / screen);
        s.mostPassed = std::max(s.mostPassed, double(passed) / screen);
    }
    std::printf("Fragments per frame at 640 x 480 in screens, the show at %d fps; load %.2f\n", fps,
                bench::loadAverage());
    std::printf("%-6s %7s | %8s %8s | %8s %8s | %s\n", "scene", "frames", "shaded", "most", "passed", "most",
                "shaded for nothing");
    for (std::size_t i = 0; i < scenes.size(); ++i) {
        const SceneFigures& s = scenes[i];
        if (s.frames == 0)
            continue;
        const double shaded = s.shaded / s.frames, passed = s.passed / s.frames;
        std::printf("%-6zu %7d | %8.2f %8.2f | %8.2f %8.2f | %5.1f %%\n", i + 1, s.frames, shaded, s.mostShaded,
                    passed, s.mostPassed, shaded > 0 ? 100 * (shaded - passed) / shaded : 0.0);
    }
    glDeleteQueries(2, queries);
    return 0;
}

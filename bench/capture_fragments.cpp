// Where the software renderer's fragment work goes at 640 x 480: the whole
// show at 5 frames a second, and for each scene the fragments its frames
// send through the fragment stage (GL_ARB_pipeline_statistics_query) beside
// the samples that pass every test and reach the picture (an occlusion
// query), in screens (640 x 480 fragments) per frame, mean and most. The
// difference is work shaded for nothing: fragments hidden by nearer ones,
// which a different draw order, a depth pre-pass or culling might spare. The
// show is then drawn again with back faces culled, and with front faces
// culled: the fragments either spares, and the frames whose pixels it
// changes (the pinned frames allow none).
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
#include <vector>

namespace {

struct SceneFigures {
    int frames = 0;
    double shaded = 0; // screens, summed over frames
    double passed = 0;
    double mostShaded = 0;
    double mostPassed = 0;
};

// Cull modes tried: none (the show as it is), back faces, front faces. The
// scenes never touch GL_CULL_FACE, so a mode set once holds for the show.
constexpr std::array<GLenum, 3> cullModes = {GL_NONE, GL_BACK, GL_FRONT};
const char* const cullNames[] = {"as drawn", "back faces culled", "front faces culled"};

struct ShowRun {
    std::array<SceneFigures, show::sceneCount> scenes{};
    std::array<int, show::sceneCount> changedFrames{};
    std::array<long, show::sceneCount> changedPixels{}; // the most in one frame
};

bool runShow(int fps, GLenum cull, ShowRun& run, const std::vector<std::vector<std::uint8_t>>* reference,
             std::vector<std::vector<std::uint8_t>>* keep, std::string& error)
{
    show::OfflineShow show;
    if (!show.open(error))
        return false;
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (extensions == nullptr ||
        std::string(extensions).find("GL_ARB_pipeline_statistics_query") == std::string::npos) {
        error = "the renderer counts no fragment invocations";
        return false;
    }
    if (cull != GL_NONE) {
        glEnable(GL_CULL_FACE);
        glCullFace(cull);
    }
    GLuint queries[2] = {};
    glGenQueries(2, queries);
    constexpr double screen = double(show::OfflineShow::width) * show::OfflineShow::height;
    std::vector<std::uint8_t> rgb(std::size_t(screen) * 3);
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
        show.readFrame(rgb.data());
        SceneFigures& s = run.scenes[std::size_t(scene)];
        ++s.frames;
        s.shaded += double(shaded) / screen;
        s.passed += double(passed) / screen;
        s.mostShaded = std::max(s.mostShaded, double(shaded) / screen);
        s.mostPassed = std::max(s.mostPassed, double(passed) / screen);
        if (keep != nullptr)
            keep->push_back(rgb);
        if (reference != nullptr && std::size_t(k) < reference->size()) {
            long differing = 0;
            const std::vector<std::uint8_t>& was = (*reference)[std::size_t(k)];
            for (std::size_t i = 0; i < rgb.size(); i += 3)
                differing += rgb[i] != was[i] || rgb[i + 1] != was[i + 1] || rgb[i + 2] != was[i + 2];
            if (differing > 0)
                ++run.changedFrames[std::size_t(scene)];
            run.changedPixels[std::size_t(scene)] = std::max(run.changedPixels[std::size_t(scene)], differing);
        }
    }
    glDeleteQueries(2, queries);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int fps = argc > 1 ? std::atoi(argv[1]) : 5;
    if (fps < 1 || fps > 60) {
        std::fprintf(stderr, "usage: bench_capture_fragments [FPS, 1 to 60]\n");
        return 2;
    }
    std::vector<std::vector<std::uint8_t>> asDrawn;
    for (std::size_t c = 0; c < cullModes.size(); ++c) {
        ShowRun run;
        std::string error;
        if (!runShow(fps, cullModes[c], run, c == 0 ? nullptr : &asDrawn, c == 0 ? &asDrawn : nullptr, error)) {
            std::fprintf(stderr, "bench_capture_fragments: %s\n", error.c_str());
            return 1;
        }
        std::printf("Fragments per frame at 640 x 480 in screens, the show at %d fps, %s; load %.2f\n", fps,
                    cullNames[c], bench::loadAverage());
        std::printf("%-6s %7s | %8s %8s | %8s %8s | %-18s | %s\n", "scene", "frames", "shaded", "most", "passed",
                    "most", "shaded for nothing", c == 0 ? "" : "frames changed, most pixels");
        for (std::size_t i = 0; i < run.scenes.size(); ++i) {
            const SceneFigures& s = run.scenes[i];
            if (s.frames == 0)
                continue;
            const double shaded = s.shaded / s.frames, passed = s.passed / s.frames;
            std::printf("%-6zu %7d | %8.2f %8.2f | %8.2f %8.2f | %16.1f %% |", i + 1, s.frames, shaded, s.mostShaded,
                        passed, s.mostPassed, shaded > 0 ? 100 * (shaded - passed) / shaded : 0.0);
            if (c != 0)
                std::printf(" %d, %ld", run.changedFrames[i], run.changedPixels[i]);
            std::printf("\n");
        }
    }
    return 0;
}

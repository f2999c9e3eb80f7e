// The capture's stages one after another beside the same stages overlapped,
// over the whole show (two frames a second of it, every scene, each drawn
// forward in time as the capture draws it), in one run:
//
//   serial      draw, glReadPixels, write: the capture as it was
//   pipelined   draw, start the read into a pixel-pack buffer, take the frame
//               before it, and hand it to the writing thread (FramePipeline),
//               as `dunes capture` does now
//
// Writing is either PNG files into a scratch folder, or raw frames into
// ffmpeg encoding H.264 (preset veryfast, output discarded). "fps" is frames
// per wall-clock second; "cpu_s" the process's processor seconds. The machine
// may be shared: compare entries of one run, and read "load1" beside them.

#include "Clocks.h"
#include "show/OfflineShow.h"
#include "show/ShowTimeline.h"
#include "tools/dunes/FramePipeline.h"
#include "tools/files/ImageFile.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

using show::OfflineShow;

namespace {

constexpr double sampleFps = 2.0;
constexpr std::size_t frameBytes = std::size_t(OfflineShow::width) * OfflineShow::height * 3;

struct Moment {
    double time;
    int order;
    int row;
};

enum class Writer { png, h264 };
enum class Pipeline { serial, pipelined };

// The moments the capture would record at sampleFps, up to the show's end.
std::vector<Moment> showMoments(OfflineShow& show)
{
    std::vector<Moment> moments;
    for (long k = 0;; ++k) {
        const double t = double(k) / sampleFps;
        show.seek(t);
        if (show::timeline.chooseScene(show.order(), show.row()) == app::endOfShow)
            break;
        moments.push_back({t, show.order(), show.row()});
    }
    return moments;
}

// Where a run's frames go: PNG files in a scratch folder, or ffmpeg's pipe.
class FrameTarget {
public:
    explicit FrameTarget(Writer writer) : writer_(writer)
    {
        if (writer == Writer::png) {
            folder_ = std::filesystem::temp_directory_path() / ("dunes_bench_capture_" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder_);
        } else {
            ffmpeg_ = ::popen("ffmpeg -hide_banner -loglevel error -y -f rawvideo -pixel_format rgb24 "
                              "-video_size 640x480 -framerate 60 -i - -c:v libx264 -preset veryfast -crf 18 "
                              "-pix_fmt yuv420p -f null -",
                              "w");
        }
    }
    ~FrameTarget()
    {
        finish();
        if (!folder_.empty())
            std::filesystem::remove_all(folder_);
    }
    bool usable() const { return writer_ == Writer::png || ffmpeg_ != nullptr; }

    bool write(long index, const std::uint8_t* rgb)
    {
        if (writer_ == Writer::h264)
            return std::fwrite(rgb, 1, frameBytes, ffmpeg_) == frameBytes;
        std::string error;
        const std::string path = (folder_ / ("frame_" + std::to_string(index) + ".png")).string();
        return files::writeImage(path.c_str(), OfflineShow::width, OfflineShow::height, rgb, error);
    }
    // Waits for the encoder to take in the last frame and end.
    void finish()
    {
        if (ffmpeg_ != nullptr)
            ::pclose(ffmpeg_);
        ffmpeg_ = nullptr;
    }

private:
    Writer writer_;
    std::filesystem::path folder_;
    std::FILE* ffmpeg_ = nullptr;
};

bool captureSerial(OfflineShow& show, const std::vector<Moment>& moments, FrameTarget& target)
{
    std::vector<std::uint8_t> rgb(frameBytes);
    for (std::size_t k = 0; k < moments.size(); ++k) {
        show.drawFrameAt(moments[k].time, moments[k].order, moments[k].row);
        if (!show.readFrame(rgb.data()) || !target.write(long(k), rgb.data()))
            return false;
    }
    return true;
}

bool capturePipelined(OfflineShow& show, const std::vector<Moment>& moments, FrameTarget& target)
{
    dunes::FramePipeline writer(frameBytes, 3, [&target](long index, const std::uint8_t* rgb, std::string&) {
        return target.write(index, rgb);
    });
    long next = 0;
    const auto passOn = [&]() {
        std::uint8_t* rgb = writer.acquire();
        if (rgb == nullptr || !show.takeFrame(rgb))
            return false;
        writer.submit(next++);
        return true;
    };
    for (std::size_t k = 0; k < moments.size(); ++k) {
        show.drawFrameAt(moments[k].time, moments[k].order, moments[k].row);
        if (!show.startReadFrame() || (k > 0 && !passOn()))
            return false;
    }
    std::string error;
    return passOn() && writer.finish(error);
}

void captureShow(benchmark::State& state)
{
    const auto writer = Writer(state.range(0));
    const auto pipeline = Pipeline(state.range(1));
    long frames = 0;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh show: every scene starts from its first frame again.
        auto show = std::make_unique<OfflineShow>();
        std::string error;
        if (!show->open(error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        const std::vector<Moment> moments = showMoments(*show);
        show = std::make_unique<OfflineShow>();
        show->open(error);
        FrameTarget target(writer);
        if (!target.usable()) {
            state.SkipWithError("ffmpeg did not start");
            return;
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const bool ok = pipeline == Pipeline::serial ? captureSerial(*show, moments, target)
                                                     : capturePipelined(*show, moments, target);
        target.finish();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpu += bench::cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        if (!ok) {
            state.SkipWithError("a frame could not be read back or written");
            return;
        }
        frames += long(moments.size());
    }
    state.counters["fps"] = double(frames) / wall;
    state.counters["cpu_s"] = cpu / double(state.iterations());
    state.counters["frames"] = double(frames) / double(state.iterations());
    if (const double load = bench::loadAverage(); load >= 0)
        state.counters["load1"] = load;
    state.SetLabel(std::string(writer == Writer::png ? "png" : "h264") +
                   (pipeline == Pipeline::serial ? ", serial" : ", pipelined"));
}
BENCHMARK(captureShow)
    ->ArgsProduct({{int(Writer::png), int(Writer::h264)}, {int(Pipeline::serial), int(Pipeline::pipelined)}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();

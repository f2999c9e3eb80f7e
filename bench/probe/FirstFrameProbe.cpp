// Preloaded into the show by bench/show_startup.sh (LD_PRELOAD): counts the
// frames the show presents through SDL and, at the one numbered
// DUNES_PROBE_FRAME (from 1), writes the wall-clock time (seconds since the
// epoch) and the processor time of the whole process so far (user, system;
// every thread) to standard error as one line
//   probe frame N wall W user U system S
// and ends the process at once: the frames after it are not what is timed.
// Not part of the show: it sees only what any program linked to SDL shows.

#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

using SwapWindow = void (*)(void* window);

int frameWanted()
{
    const char* text = std::getenv("DUNES_PROBE_FRAME");
    return text != nullptr ? std::atoi(text) : 0;
}

double seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; }

} // namespace

extern "C" void SDL_GL_SwapWindow(void* window)
{
    static const SwapWindow next = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    static const int wanted = frameWanted();
    static int frames = 0;
    if (next != nullptr)
        next(window);
    if (++frames != wanted)
        return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "probe frame %d wall %.6f user %.6f system %.6f\n", frames,
                 double(now.tv_sec) + double(now.tv_nsec) * 1e-9, seconds(usage.ru_utime), seconds(usage.ru_stime));
    std::fflush(stderr);
    _exit(0);
}

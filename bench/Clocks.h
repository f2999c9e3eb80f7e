#pragma once
// The clocks the capture benchmarks read beside Google Benchmark's own:
// wall time, processor time of the process or of one thread, and the load
// the machine was under (software rendering shares its cores with whatever
// else runs, so every figure carries the load it was taken at).

#include <chrono>
#include <cstdlib>
#include <ctime>

namespace bench {

inline double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CLOCK_PROCESS_CPUTIME_ID or CLOCK_THREAD_CPUTIME_ID.
inline double cpuSeconds(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The one-minute load average, or -1 where the system does not tell.
inline double loadAverage()
{
    double load[1] = {0.0};
    return getloadavg(load, 1) == 1 ? load[0] : -1.0;
}

} // namespace bench

/*
 * Holds a process-wide quiet flag that silences both status lines and progress bars. A Progress
 * draws on standard error only when that is a terminal and quiet was off at its construction. It
 * waits 500 ms before its first draw, then redraws at most every 200 ms. The finishing update
 * always draws and ends the line. The destructor closes a line that was left open.
 */
#include "tools/dunes/Progress.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

namespace dunes {

namespace {

constexpr auto quietFor = std::chrono::milliseconds(500);
constexpr auto redrawEvery = std::chrono::milliseconds(200);
// This must match the 30 '#' and 30 '.' characters in draw, because %.*s can print no more than
// those strings hold.
constexpr int barWidth = 30;

// This is read only when a Progress is constructed, so a setQuiet call after that point does not
// change a bar already running.
bool quietRun = false;

} // namespace

void setQuiet(bool quiet) { quietRun = quiet; }

bool isQuiet() { return quietRun; }

void sayStatus(const char* format, ...)
{
    if (quietRun)
        return;
    std::va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
}

Progress::Progress(std::int64_t total, const char* unit)
    : total_(total > 0 ? total : 1),
      unit_(unit),
      enabled_(!quietRun && ::isatty(STDERR_FILENO) == 1),
      started_(std::chrono::steady_clock::now())
{
}

Progress::~Progress()
{
    if (lineOpen_)
        std::fputc('\n', stderr);
}

void Progress::update(std::int64_t done)
{
    if (!enabled_)
        return;
    const auto now = std::chrono::steady_clock::now();
    const bool finished = done >= total_;
    // A finished update skips the 200 ms throttle but not the 500 ms wait, so a job that ends in
    // under half a second draws nothing. lastDrawn_ starts at the clock's epoch, so the first draw
    // is never throttled.
    if (now - started_ < quietFor || (!finished && now - lastDrawn_ < redrawEvery))
        return;
    lastDrawn_ = now;
    draw(done, std::chrono::duration<double>(now - started_).count());
    if (finished) {
        std::fputc('\n', stderr);
        lineOpen_ = false;
        enabled_ = false; // the line is complete; later updates would only repeat it
    }
}

void Progress::draw(std::int64_t done, double seconds)
{
    const double fraction = done >= total_ ? 1.0 : double(done) / double(total_);
    // For example, a fraction of 0.5 fills 15 of the 30 cells.
    const int filled = int(double(barWidth) * fraction);
    // This estimate assumes a constant pace: 10 s elapsed at 25 % gives 10 × 0.75 / 0.25 = 30 s
    // left, which is printed as "0:30".
    const double left = fraction > 0.0 ? seconds * (1.0 - fraction) / fraction : 0.0;
    std::fprintf(stderr, "\r[%.*s%.*s] ", filled, "##############################", barWidth - filled,
                 "..............................");
    if (unit_ != nullptr)
        std::fprintf(stderr, "%lld/%lld %s  %.1f/s", static_cast<long long>(done), static_cast<long long>(total_),
                     unit_, seconds > 0.0 ? double(done) / seconds : 0.0);
    else
        std::fprintf(stderr, "%3d%%", int(fraction * 100.0));
    std::fprintf(stderr, "  %d:%02d left ", int(left) / 60, int(left) % 60);
    std::fflush(stderr);
    lineOpen_ = true;
}

} // namespace dunes

#pragma once
// How far a long job has come, on one line of standard error redrawn in
// place: a bar, the count done, the pace and the time left. Shown only when standard
// error is a terminal (never in a log or a pipe), and only once the job has
// run for half a second, so quick ones stay quiet. Status lines (what was
// made) go to standard error too, leaving standard output to the data a
// command writes there ("-o -"); -q/--quiet silences both.

#include <chrono>
#include <cstdint>

namespace dunes {

// For -q/--quiet: no progress and no status lines from now on.
void setQuiet(bool quiet);
bool isQuiet();

// One status line on standard error, as printf formats it (the newline
// added), unless quiet.
void sayStatus(const char* format, ...) __attribute__((format(printf, 1, 2)));

class Progress {
public:
    // total: the amount of work; unit: what it counts ("frames"), or null
    // to show a percentage.
    Progress(std::int64_t total, const char* unit);
    ~Progress(); // ends the line if the job stopped before its total
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void update(std::int64_t done);

private:
    void draw(std::int64_t done, double seconds);

    std::int64_t total_;
    const char* unit_;
    bool enabled_;
    bool lineOpen_ = false;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_{};
};

} // namespace dunes

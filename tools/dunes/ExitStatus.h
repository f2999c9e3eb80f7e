#pragma once
// How a dunes command stops when it cannot do what it was asked: one line on
// standard error, "dunes COMMAND: what went wrong", and a status a script can
// tell apart. A command line that cannot be carried out as typed (an
// unknown option, a value out of range, options that contradict each other)
// ends with exitUsage before any work; a failure while working (a file that
// cannot be written or read, no display, an encoder that quits) with
// exitFailure.

#include <string_view>

namespace dunes {

constexpr int exitUsage = 2;
constexpr int exitFailure = 1;

// Say why the command line is refused; returns exitUsage.
int usageError(std::string_view command, std::string_view message);

// Say what failed; returns exitFailure.
int failure(std::string_view command, std::string_view message);

} // namespace dunes

#pragma once
// The command line a program reads, as the system hands it over.

#include <span>

namespace platform {

// argv[0 .. argc). On Windows, where the show is a window program, a console
// it was started from also becomes its stdout and stderr, so that what it
// says about its options is seen there.
std::span<char* const> programArguments(int argc, char** argv);

} // namespace platform

#pragma once
// The command line a program reads, as the system hands it over.

#include <span>

namespace platform {

// argv[0 .. argc) where the program is started from a shell; on Windows,
// where the show is double-clicked with no console to answer on, argv[0]
// alone: the arguments are ignored.
std::span<char* const> programArguments(int argc, char** argv);

} // namespace platform

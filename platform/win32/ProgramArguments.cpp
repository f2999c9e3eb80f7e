#include "platform/ProgramArguments.h"

#include "platform/win32/Windows.h"

#include <cstddef>
#include <cstdio>

namespace platform {

namespace {

bool hasHandle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

std::span<char* const> programArguments(int argc, char** argv)
{
    // A window program started from a console is not given it: --help,
    // --version and a refused option would go nowhere. The console it was
    // typed in takes them, where there is one and nothing else (a pipe, a
    // file, Wine's terminal) already does.
    if (argc > 1 && !hasHandle(STD_ERROR_HANDLE) && !hasHandle(STD_OUTPUT_HANDLE) &&
        AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
    return {argv, std::size_t(argc)};
}

} // namespace platform

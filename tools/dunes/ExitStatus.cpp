/*
 * Both helpers print one line through say and differ only in the status they return.
 */
#include "tools/dunes/ExitStatus.h"

#include <cstdio>

namespace dunes {

namespace {

void say(std::string_view command, std::string_view message)
{
    // %.*s is given an explicit length because a string_view need not end in a null.
    std::fprintf(stderr, "dunes %.*s: %.*s\n", int(command.size()), command.data(), int(message.size()),
                 message.data());
}

} // namespace

int usageError(std::string_view command, std::string_view message)
{
    say(command, message);
    return exitUsage;
}

int failure(std::string_view command, std::string_view message)
{
    say(command, message);
    return exitFailure;
}

} // namespace dunes

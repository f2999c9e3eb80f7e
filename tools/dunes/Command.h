#pragma once
// The `dunes` executable is a set of subcommands; each lives in its own
// *_command.cpp and registers itself here at static-initialisation time.

#include <span>
#include <string_view>

namespace dunes {

struct DunesCommand {
    std::string_view name;             // what follows `dunes`
    std::string_view synopsis;         // one line for `dunes --help`
    int (*run)(std::span<char*> args); // args[0] is the command name; returns the exit status
};

// Adds a command to the table read by main; call from a namespace-scope initialiser.
bool registerDunesCommand(const DunesCommand& command);

} // namespace dunes

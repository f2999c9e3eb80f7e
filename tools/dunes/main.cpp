// dunes: the command-line tools around the demo. Each subcommand registers
// itself (see Command.h); this file only dispatches.

#include "Command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace dunes {

namespace {

// Holds the subcommands in a fixed table that each command file fills through registerDunesCommand
// during static initialisation. main answers the help and version flags first, then matches
// argv[1] against the registered names and hands that command its arguments. Misuse exits with 2.
// Registration past this count returns false.
constexpr std::size_t maxCommands = 16;

struct CommandTable {
    std::array<DunesCommand, maxCommands> entries{};
    std::size_t count = 0;
};

// A function-local static is built on its first call, so registrations from other files' static
// initialisers find it ready whatever their order.
CommandTable& commandTable()
{
    static CommandTable table;
    return table;
}

void printUsage(std::FILE* out)
{
    std::fprintf(out, "usage: dunes <command> [options]\n       dunes --version\n\ncommands:\n");
    CommandTable& table = commandTable();
    // Sorts the table itself, only its first count entries, so the list reads alphabetically.
    std::sort(table.entries.begin(), table.entries.begin() + table.count,
              [](const DunesCommand& a, const DunesCommand& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < table.count; ++i) {
        const DunesCommand& c = table.entries[i];
        // %-10.*s pads the name to ten columns, and .* takes explicit lengths because a
        // string_view's data need not end in a null.
        std::fprintf(out, "  %-10.*s %.*s\n", int(c.name.size()), c.name.data(), int(c.synopsis.size()),
                     c.synopsis.data());
    }
    std::fprintf(out, "\n'dunes <command> --help' describes one command.\n");
}

} // namespace

bool registerDunesCommand(const DunesCommand& command)
{
    CommandTable& table = commandTable();
    if (table.count == maxCommands)
        return false;
    table.entries[table.count++] = command;
    return true;
}

} // namespace dunes

int main(int argc, char** argv)
{
    using namespace dunes;
    if (argc < 2) {
        printUsage(stderr);
        return 2;
    }
    const std::string_view name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        printUsage(stdout);
        return 0;
    }
    // The precision is the index of '=', so "--version=1" prints "dunes: --version takes no
    // value".
    if (name.starts_with("--help=") || name.starts_with("--version=")) {
        std::fprintf(stderr, "dunes: %.*s takes no value\n", int(name.find('=')), argv[1]);
        return 2;
    }
    if (name == "--version") {
        std::printf("dunes %s\n", DUNES_VERSION);
        return 0;
    }
    const CommandTable& table = commandTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        if (table.entries[i].name == name)
            return table.entries[i].run(std::span<char*>(argv + 1, std::size_t(argc - 1)));
    }
    std::fprintf(stderr, "dunes: unknown command '%s'\n\n", argv[1]);
    printUsage(stderr);
    return 2;
}

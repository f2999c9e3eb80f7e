#pragma once
// The command line of a dunes command, read from a table: each option says
// its names, whether it takes a value, what it does with it, and its help
// line with the values it takes and its default. The same words give the
// help text and the complaint about a bad value, so the two cannot drift
// apart.
//
// "--name value" and "--name=value" are the same; a short name ("-o") takes
// its value as the next argument. "--" ends the options; "-" alone is an
// argument, not an option. "-h" and "--help" print the help; "-q" and
// "--quiet" silence progress and status lines (see Progress.h).

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

struct Option {
    std::string_view name{};        // "--fps"
    char shortName = 0;             // 'o' for "-o"; 0 for none
    std::string_view valueName{};   // "F" in the help; empty for an option that takes no value
    std::string_view help{};        // what it does; a '\n' continues on the next line
    std::string_view range{};       // the values it takes: "1 to 240"; said when one is refused
    std::string_view defaultText{}; // shown as "; default 60"; empty for none
    // Takes the value (nullptr for an option without one). False refuses it:
    // "--fps wants 1 to 240, not '0x3C'".
    std::function<bool(const char* value)> take{};
};

// Readers for Option::take, each storing into its target.
std::function<bool(const char*)> setFlag(bool& target);
std::function<bool(const char*)> keepText(const char*& target);
// Plain decimal inside [low, high] (see Numbers.h); above low, not at it,
// when lowExcluded.
std::function<bool(const char*)> decimalIn(double low, double high, double& target, bool lowExcluded = false);
std::function<bool(const char*)> wholeIn(long low, long high, long& target);
// One of names, exactly.
std::function<bool(const char*)> oneOf(std::span<const std::string_view> names, std::string_view& target);

struct CommandSyntax {
    std::string_view command{};     // "capture"
    std::string_view synopsis{};    // the usage lines without "usage: ", one a line
    std::string_view description{}; // what the command does, before the options
    std::span<const Option> options{};
    std::string_view argumentName{}; // "IN.xm"; empty when the command takes no arguments
    std::size_t maxArguments = 0;
};

// What reading a command line came to.
struct CommandLine {
    enum class Outcome { run, help, refused };
    Outcome outcome = Outcome::run;
    std::string complaint;              // for refused: one line, without the command's name
    std::vector<const char*> arguments; // what is not an option, in order
    bool quiet = false;                 // -q or --quiet, which every command takes
};

// Reads args (args[0] is the command's name) through the table; every
// option's take is called in the order given. Prints nothing.
CommandLine readCommandLine(const CommandSyntax& syntax, std::span<char* const> args);

// The help text: usage lines, description, one line per option.
std::string helpText(const CommandSyntax& syntax);

// readCommandLine, then the help on standard output (exit status 0) or the
// complaint on standard error (exitUsage); sets quiet as asked. Empty when the command goes on,
// with its arguments in arguments.
std::optional<int> parseCommandLine(const CommandSyntax& syntax, std::span<char* const> args,
                                    std::vector<const char*>& arguments);

} // namespace dunes

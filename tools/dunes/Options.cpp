/*
 * Reads a command's arguments against its table of options: each Option's take callback, made by
 * setFlag, keepText, decimalIn, wholeIn or oneOf, checks a value and stores it in a variable the
 * caller owns. readCommandLine gives run, help or refused with a complaint; helpText lays the
 * table out in two aligned columns; parseCommandLine joins them, printing help or a usage error
 * and returning an exit status, or on a run setting quiet mode, naming the command for
 * interruption messages and handing back the plain arguments.
 */
#include "tools/dunes/Options.h"

#include "tools/dunes/ExitStatus.h"
#include "tools/dunes/Numbers.h"
#include "tools/dunes/Progress.h"
#include "tools/files/Temporaries.h"

#include <algorithm>
#include <cstdio>

namespace dunes {

std::function<bool(const char*)> setFlag(bool& target)
{
    // The value is ignored and the result is always true, since the assignment yields true.
    return [&target](const char*) { return target = true; };
}

std::function<bool(const char*)> keepText(const char*& target)
{
    // The pointer itself is kept, not a copy of the text.
    return [&target](const char* value) {
        target = value;
        return true;
    };
}

std::function<bool(const char*)> decimalIn(double low, double high, double& target, bool lowExcluded)
{
    return [low, high, &target, lowExcluded](const char* value) {
        double number = 0.0;
        // With lowExcluded, low itself is refused: decimalIn(0, 10, x, true) refuses "0" but takes
        // "0.5".
        if (!parseDecimal(value, low, high, number) || (lowExcluded && number == low))
            return false;
        target = number;
        return true;
    };
}

std::function<bool(const char*)> wholeIn(long low, long high, long& target)
{
    return [low, high, &target](const char* value) { return parseWholeNumber(value, low, high, target); };
}

std::function<bool(const char*)> oneOf(std::span<const std::string_view> names, std::string_view& target)
{
    // target receives the table's own view, not one into the argument.
    return [names, &target](const char* value) {
        const auto found = std::find(names.begin(), names.end(), std::string_view(value));
        if (found == names.end())
            return false;
        target = *found;
        return true;
    };
}

namespace {

// The option spelled so (a long name, or "-" and its short name), or null.
const Option* findOption(std::span<const Option> options, std::string_view spelled)
{
    for (const Option& option : options) {
        // "-o" matches shortName 'o'; "-ox" and "--o" do not.
        if (spelled == option.name ||
            (option.shortName != 0 && spelled.size() == 2 && spelled[0] == '-' && spelled[1] == option.shortName))
            return &option;
    }
    return nullptr;
}

CommandLine refused(std::string complaint)
{
    CommandLine line;
    line.outcome = CommandLine::Outcome::refused;
    line.complaint = std::move(complaint);
    return line;
}

// Help lines are kept within this many columns where they can be.
constexpr std::size_t helpWidth = 100;

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// "  -o, --output OUT" or "      --fps F": the left column of a help line.
std::string optionColumn(const Option& option)
{
    std::string left = option.shortName != 0 ? std::string("  -") + option.shortName + ", " : "      ";
    left += option.name;
    if (!option.valueName.empty())
        left += " " + std::string(option.valueName);
    return left;
}

} // namespace

CommandLine readCommandLine(const CommandSyntax& syntax, std::span<char* const> args)
{
    CommandLine line;
    std::vector<bool> seen(syntax.options.size(), false);
    bool optionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" (standard input) and anything not led by '-' are plain arguments, as is
        // everything after "--".
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // Refused once the table's maximum is reached; fewer than that is left for the caller
            // to judge.
            if (line.arguments.size() == syntax.maxArguments)
                return refused("unexpected argument " + quoted(arg));
            line.arguments.push_back(args[i]);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            line.outcome = CommandLine::Outcome::help;
            return line;
        }
        if (arg.starts_with("--help="))
            return refused("--help takes no value");
        std::string_view spelled = arg;
        const char* attached = nullptr; // the value of --name=value
        // Only long options split at '=': "--fps=30" gives "--fps" and "30", while "-f=30" is
        // looked up whole and refused as unknown.
        if (const std::size_t equals = arg.find('='); arg.starts_with("--") && equals != std::string_view::npos) {
            spelled = arg.substr(0, equals);
            attached = args[i] + equals + 1;
        }
        const Option* option = findOption(syntax.options, spelled);
        // Every command is quiet on -q, unless its table says otherwise.
        if (option == nullptr && (spelled == "--quiet" || spelled == "-q")) {
            if (attached != nullptr)
                return refused(quoted(spelled) + " takes no value");
            line.quiet = true;
            continue;
        }
        if (option == nullptr)
            return refused("unknown option " + quoted(spelled));
        // findOption returns a pointer into syntax.options, so its distance from the start is the
        // index into seen.
        const std::size_t index = std::size_t(option - syntax.options.data());
        if (seen[index])
            return refused(quoted(spelled) + " given twice");
        seen[index] = true;

        const char* value = nullptr;
        if (option->valueName.empty()) {
            if (attached != nullptr)
                return refused(quoted(spelled) + " takes no value");
        } else if (attached != nullptr) {
            value = attached;
        } else if (i + 1 < args.size()) {
            // The next argument is taken even if it starts with '-', so "--output -" names
            // standard output as the value.
            value = args[++i];
        } else {
            return refused(quoted(spelled) + " needs a value");
        }
        // A flag's take receives null, which the complaint shows as ''.
        if (!option->take(value))
            return refused(std::string(spelled) + " wants " + std::string(option->range) + ", not " +
                           quoted(value != nullptr ? value : ""));
    }
    return line;
}

std::string helpText(const CommandSyntax& syntax)
{
    std::string text;
    std::string_view lines = syntax.synopsis;
    // The first synopsis line is led by "usage: ", later ones by seven spaces so they line up
    // under it.
    for (const char* lead = "usage: "; !lines.empty(); lead = "       ") {
        const std::size_t end = lines.find('\n');
        text += lead + std::string(lines.substr(0, end)) + "\n";
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    }
    text += "\n" + std::string(syntax.description) + "\n";

    // The widest left column sets where every help text starts, two spaces past it.
    std::size_t width = 0;
    for (const Option& option : syntax.options)
        width = std::max(width, optionColumn(option).size());
    const std::string indent(width + 2, ' ');
    for (const Option& option : syntax.options) {
        std::string left = optionColumn(option);
        left.resize(width + 2, ' ');
        std::string help(option.help);
        // Each line break in the help gets the indent after it, so continued lines start under the
        // first; the search resumes past the inserted indent.
        for (std::size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1 + indent.size()))
            help.insert(at + 1, indent);
        if (!option.range.empty() || !option.defaultText.empty()) {
            std::string values = "(" + std::string(option.range);
            if (!option.defaultText.empty())
                values += (option.range.empty() ? "default " : "; default ") + std::string(option.defaultText);
            values += ")";
            // Beside the help where the line stays short, else below it.
            const std::size_t lastLine = help.size() - std::min(help.size(), help.rfind('\n') + 1);
            help += indent.size() + lastLine + 1 + values.size() <= helpWidth ? " " + values : "\n" + indent + values;
        }
        text += left + help + "\n";
    }
    const auto common = [&](Option option, std::string_view help) {
        std::string left = optionColumn(option);
        left.resize(width + 2, ' ');
        text += left + std::string(help) + "\n";
    };
    // The common --quiet line appears only when the table has no --quiet of its own.
    if (findOption(syntax.options, "--quiet") == nullptr)
        common({.name = "--quiet", .shortName = 'q'}, "no progress and no status lines, only errors and warnings");
    common({.name = "--help", .shortName = 'h'}, "this text");
    return text;
}

std::optional<int> parseCommandLine(const CommandSyntax& syntax, std::span<char* const> args,
                                    std::vector<const char*>& arguments)
{
    CommandLine line = readCommandLine(syntax, args);
    switch (line.outcome) {
    case CommandLine::Outcome::help: std::fputs(helpText(syntax).c_str(), stdout); return 0;
    case CommandLine::Outcome::refused:
        if (line.complaint.starts_with("unknown option"))
            line.complaint += " ('dunes " + std::string(syntax.command) + " --help' lists them)";
        return usageError(syntax.command, line.complaint);
    case CommandLine::Outcome::run: break;
    }
    // Only a run gets here; help and refusals have already returned a status.
    setQuiet(line.quiet);
    files::nameInterruptedCommand("dunes " + std::string(syntax.command));
    arguments = std::move(line.arguments);
    return std::nullopt;
}

} // namespace dunes

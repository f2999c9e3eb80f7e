/*
 * Checks readCommandLine and helpText against a sample command. readSample builds a table of six
 * options whose take functions store into a Sample, puts the command name first as argv has it and
 * reads the words; the tests then look at the outcome, the complaint, the stored values and the
 * arguments. Long options take "--name value" or "--name=value", short ones only the next word,
 * each option at most once, and "--" ends the options; -q, --quiet, -h and --help belong to every
 * command.
 */
#include "tools/dunes/Options.h"

#include "app/OutputRate.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace dunes;

namespace {

// A command with one option of each kind, read afresh for every case.
struct Sample {
    // Defaults differ from anything the cases set, so a stored value is told apart from one left
    // alone.
    double fps = 60.0;
    long rate = app::outputRate;
    const char* out = nullptr;
    bool quiet = false;
    std::string_view preset;
    double seconds = -1.0;
};

constexpr std::array<std::string_view, 3> presetNames = {"fast", "medium", "slow"};

CommandLine readSample(std::vector<std::string> words, Sample& sample, std::size_t maxArguments = 1)
{
    // Each take writes one field of sample, and the range text is what a refusal quotes after
    // "wants". The true given to the --seconds reader makes its lower bound exclusive, so "0" is
    // refused while "0.5" is taken.
    const Option options[] = {
        {.name = "--fps",
         .valueName = "F",
         .help = "frames per second",
         .range = "1 to 240",
         .take = decimalIn(1.0, 240.0, sample.fps)},
        {.name = "--rate",
         .valueName = "HZ",
         .help = "rate",
         .range = "8000 to 192000 Hz",
         .take = wholeIn(8000, 192000, sample.rate)},
        {.name = "--output", .shortName = 'o', .valueName = "FILE", .help = "where", .take = keepText(sample.out)},
        {.name = "--quiet", .shortName = 'q', .help = "says less", .take = setFlag(sample.quiet)},
        {.name = "--preset",
         .valueName = "P",
         .help = "speed",
         .range = "one of fast, medium, slow",
         .take = oneOf(presetNames, sample.preset)},
        {.name = "--seconds",
         .valueName = "S",
         .help = "length",
         .range = "more than 0 and at most 10",
         .take = decimalIn(0.0, 10.0, sample.seconds, true)},
    };
    // maxArguments caps the words kept as arguments; the default of 1 lets one input through and
    // refuses a second.
    const CommandSyntax syntax{.command = "sample",
                               .options = options,
                               .argumentName = "IN",
                               .maxArguments = maxArguments};
    // The first word is the command's name, as argv[0] is, and is not counted as an argument.
    words.insert(words.begin(), "sample");
    std::vector<char*> args;
    for (std::string& word : words)
        args.push_back(word.data());
    return readCommandLine(syntax, args);
}

} // namespace

TEST(ReadCommandLine, TakesBothFormsAndRefusesWhatItCannotRead)
{
    using Outcome = CommandLine::Outcome;
    struct Case {
        std::vector<std::string> words;
        Outcome outcome;
        std::string complaint; // for refused
    };
    // Words are read in order and the first that settles the outcome wins: "--help" before
    // "--bogus" gives help, "--bogus" before "-h" is refused. An empty value after "=" reaches the
    // take function, which --output accepts and --fps refuses. "-o=a.png" is one unknown word,
    // since short names never split on "=", and -o followed by --output is one option given twice.
    const Case cases[] = {
        {{}, Outcome::run, ""},
        {{"--fps", "30", "-o", "a.png", "--quiet"}, Outcome::run, ""},
        {{"--fps=30", "--output=a.png", "-q"}, Outcome::run, ""},
        {{"--output", "-"}, Outcome::run, ""},            // "-" is a value like any other
        {{"--output=", "--fps", "30"}, Outcome::run, ""}, // an empty value is the command's to judge
        {{"--bogus"}, Outcome::refused, "unknown option '--bogus'"},
        {{"--bogus=5"}, Outcome::refused, "unknown option '--bogus'"},
        {{"-x"}, Outcome::refused, "unknown option '-x'"},
        {{"-o=a.png"}, Outcome::refused, "unknown option '-o=a.png'"}, // a short name takes the next word
        {{"--fp", "30"}, Outcome::refused, "unknown option '--fp'"},   // no abbreviations
        {{"--fps"}, Outcome::refused, "'--fps' needs a value"},
        {{"-q", "-o"}, Outcome::refused, "'-o' needs a value"},
        {{"--quiet=yes"}, Outcome::refused, "'--quiet' takes no value"},
        {{"--help=yes"}, Outcome::refused, "--help takes no value"},
        {{"--help="}, Outcome::refused, "--help takes no value"},
        {{"--fps", "30", "--fps", "40"}, Outcome::refused, "'--fps' given twice"},
        {{"-o", "a", "--output=b"}, Outcome::refused, "'--output' given twice"},
        {{"--fps", "0x3C"}, Outcome::refused, "--fps wants 1 to 240, not '0x3C'"},
        {{"--fps=1e2"}, Outcome::refused, "--fps wants 1 to 240, not '1e2'"},
        {{"--fps", "241"}, Outcome::refused, "--fps wants 1 to 240, not '241'"},
        {{"--fps="}, Outcome::refused, "--fps wants 1 to 240, not ''"},
        {{"--rate", "44100.0"}, Outcome::refused, "--rate wants 8000 to 192000 Hz, not '44100.0'"},
        {{"--rate", "99999999999999999999"},
         Outcome::refused,
         "--rate wants 8000 to 192000 Hz, not '99999999999999999999'"},
        {{"--preset", "Fast"}, Outcome::refused, "--preset wants one of fast, medium, slow, not 'Fast'"},
        {{"--seconds", "0"}, Outcome::refused, "--seconds wants more than 0 and at most 10, not '0'"},
        {{"in", "more"}, Outcome::refused, "unexpected argument 'more'"},
        {{"--help", "--bogus"}, Outcome::help, ""},
        {{"--bogus", "-h"}, Outcome::refused, "unknown option '--bogus'"},
    };
    for (const Case& c : cases) {
        // A fresh Sample per case, so values stored by one case never reach the next.
        Sample sample;
        const CommandLine line = readSample(c.words, sample);
        // The words joined with spaces, shown when an expectation fails.
        std::string shown;
        for (const std::string& word : c.words)
            shown += " " + word;
        EXPECT_EQ(line.outcome, c.outcome) << shown;
        EXPECT_EQ(line.complaint, c.complaint) << shown;
    }
}

TEST(ReadCommandLine, StoresEachValueInItsTarget)
{
    Sample sample;
    const CommandLine line =
        readSample({"in.xm", "--fps=29.97", "--rate", "22050", "-o", "-", "-q", "--preset", "slow", "--seconds", "0.5"},
                   sample);
    ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.complaint;
    // The decimal read of "29.97" must equal the literal exactly, the same text converted to
    // double.
    EXPECT_EQ(sample.fps, 29.97);
    EXPECT_EQ(sample.rate, 22050);
    EXPECT_STREQ(sample.out, "-");
    EXPECT_TRUE(sample.quiet);
    EXPECT_EQ(sample.preset, "slow");
    EXPECT_EQ(sample.seconds, 0.5);
    ASSERT_EQ(line.arguments.size(), 1u);
    // A word without a leading dash is kept as the argument even when it comes before the options.
    EXPECT_STREQ(line.arguments[0], "in.xm");
}

TEST(ReadCommandLine, ArgumentsOnlyWhereTheCommandTakesThem)
{
    Sample sample;
    // With maxArguments 0 any argument is refused, "-" included, since alone it is an argument and
    // not an option.
    EXPECT_EQ(readSample({"in.xm"}, sample, 0).complaint, "unexpected argument 'in.xm'");
    EXPECT_EQ(readSample({"-"}, sample, 0).complaint, "unexpected argument '-'");
    // After "--", a word that looks like an option is an argument.
    const CommandLine line = readSample({"--", "--fps"}, sample);
    ASSERT_EQ(line.outcome, CommandLine::Outcome::run) << line.complaint;
    ASSERT_EQ(line.arguments.size(), 1u);
    EXPECT_STREQ(line.arguments[0], "--fps");
    // The --fps after "--" was not taken as an option, so the default stays.
    EXPECT_EQ(sample.fps, 60.0);
}

// -q and --quiet belong to every command, whether its table names them or not.
TEST(ReadCommandLine, EveryCommandTakesQuiet)
{
    // A table with one flag of its own, whose take accepts anything, and no -q entry.
    const Option none[] = {{.name = "--list", .help = "lists", .take = [](const char*) { return true; }}};
    const CommandSyntax syntax{.command = "plain", .options = none};
    struct Case {
        std::vector<std::string> words;
        bool quiet;
        std::string complaint;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"-q"}, true, ""},
        {{"--list", "--quiet"}, true, ""},
        {{"--quiet=yes"}, false, "'--quiet' takes no value"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"plain"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        std::vector<char*> args;
        for (std::string& word : words)
            args.push_back(word.data());
        const CommandLine line = readCommandLine(syntax, args);
        // Quiet is reported in line.quiet, since the table has no target for it.
        EXPECT_EQ(line.quiet, c.quiet) << words.size();
        EXPECT_EQ(line.complaint, c.complaint);
    }
}

// The expected text fixes the layout: later synopsis lines are indented under "usage: ", a blank
// line precedes the description, and a long-only option is indented six spaces to line up with
// "-o, ". Help starts at column 21, two spaces past the longest entry "  -o, --output FILE"; a
// line break in help continues at that column; range and default go in parentheses joined by "; ";
// -q and -h come last though the table holds neither.
TEST(HelpText, ListsEveryOptionWithTheValuesItTakesAndItsDefault)
{
    double fps = 60.0;
    const char* out = nullptr;
    const Option options[] = {
        {.name = "--fps",
         .valueName = "F",
         .help = "frames per second",
         .range = "1 to 240",
         .defaultText = "60",
         .take = decimalIn(1.0, 240.0, fps)},
        {.name = "--output",
         .shortName = 'o',
         .valueName = "FILE",
         .help = "the image\nor a folder",
         .take = keepText(out)},
    };
    const CommandSyntax syntax{.command = "sample",
                               .synopsis = "dunes sample -o FILE\ndunes sample --list",
                               .description = "Does a sample.",
                               .options = options};
    EXPECT_EQ(helpText(syntax), "usage: dunes sample -o FILE\n"
                                "       dunes sample --list\n"
                                "\n"
                                "Does a sample.\n"
                                "      --fps F        frames per second (1 to 240; default 60)\n"
                                "  -o, --output FILE  the image\n"
                                "                     or a folder\n"
                                "  -q, --quiet        no progress and no status lines, only errors and warnings\n"
                                "  -h, --help         this text\n");
}

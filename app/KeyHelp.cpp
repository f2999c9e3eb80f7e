/*
 * Turns the key table's help lines into three printed forms: plain text for `--help`, a Markdown
 * table and troff entries for a manual page. All three label each line with keyLabel, which uses
 * namesOf to collect the name of every binding listedBy that line, so a paired line reads "Left /
 * Right". Only the plain form wraps its descriptions, and only the troff form escapes its text.
 */
#include "app/KeyHelp.h"

namespace app {

namespace {

// The names of the keys of one part of a line, each once ("+" names two
// keys), a run of digit keys as "0-9".
std::string namesOf(const KeyHelpLine& line, bool second)
{
    std::string names;
    std::string firstDigit;
    std::string lastDigit;
    // Adds the held run of digits as one name: "0" through "9" in table order becomes "0-9", and a
    // lone digit stays as it is.
    auto flushDigits = [&] {
        if (firstDigit.empty())
            return;
        names += (names.empty() ? "" : ", ") + firstDigit + (lastDigit != firstDigit ? "-" + lastDigit : "");
        firstDigit.clear();
    };
    for (const KeyBinding& binding : keyBindings) {
        if (!listedBy(line, binding, second))
            continue;
        const std::string name = binding.name;
        // Digit keys are held back rather than named, so that neighbouring ones merge into one
        // range.
        if (name.size() == 1 && name[0] >= '0' && name[0] <= '9') {
            if (firstDigit.empty())
                firstDigit = name;
            lastDigit = name;
            continue;
        }
        flushDigits();
        // Padding with ", " on both sides matches whole names only, so the keypad's "+" is not
        // listed a second time.
        const std::string listed = ", " + names + ", ";
        if (listed.find(", " + name + ", ") == std::string::npos)
            names += (names.empty() ? "" : ", ") + name;
    }
    flushDigits();
    return names;
}

// Words wrapped to width columns, every line after the first indented by indent.
std::string wrapped(const std::string& words, std::size_t indent, std::size_t width)
{
    std::string out;
    std::size_t column = indent;
    std::size_t at = 0;
    while (at < words.size()) {
        std::size_t end = words.find(' ', at);
        if (end == std::string::npos)
            end = words.size();
        const std::string word = words.substr(at, end - at);
        // A word moves to a new line only when the line already holds one, so a word wider than
        // the room is still written.
        if (column > indent && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (column > indent) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        at = end + 1;
    }
    return out;
}

// troff takes a leading dot as a request and "-" as a hyphen.
std::string roffText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '-')
            out += "\\-";
        else if (c == '\\')
            out += "\\e";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string keyLabel(const KeyHelpLine& line)
{
    std::string label = namesOf(line, false);
    // Only Control lines have a second part; count marks none.
    if (line.command == KeyCommand::Control && line.pairedControl != ShowControl::count)
        label += " / " + namesOf(line, true);
    return label;
}

std::string keysForHelp()
{
    constexpr std::size_t wordsColumn = 17;
    std::string out;
    for (const KeyHelpLine& line : keyHelpLines) {
        std::string entry = "  " + keyLabel(line);
        // Labels under 16 columns are padded so the description starts at column 17 ("  Space, k"
        // is 10 long and gets 7 spaces); longer ones put it on the next line, indented to that
        // column.
        entry += entry.size() + 1 < wordsColumn ? std::string(wordsColumn - entry.size(), ' ')
                                                : "\n" + std::string(wordsColumn, ' ');
        out += entry + wrapped(line.does, wordsColumn, 80) + "\n";
    }
    return out;
}

std::string keysAsMarkdown()
{
    std::string out = "| key | does |\n|---|---|\n";
    for (const KeyHelpLine& line : keyHelpLines)
        out += "| " + keyLabel(line) + " | " + line.does + " |\n";
    return out;
}

std::string keysAsRoff()
{
    std::string out;
    for (const KeyHelpLine& line : keyHelpLines) {
        std::string does = line.does;
        // Capitalised here and ended with a period below, so each entry reads as a sentence.
        if (!does.empty() && does[0] >= 'a' && does[0] <= 'z')
            does[0] = char(does[0] - 'a' + 'A');
        out += ".TP\n.B \"" + roffText(keyLabel(line)) + "\"\n" + roffText(does) + ".\n";
    }
    return out;
}

} // namespace app

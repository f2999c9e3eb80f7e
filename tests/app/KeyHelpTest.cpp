// The key table as people read it: --help, the README, docs/show.md and the
// manual page all list it as app/KeyHelp makes it from the table, so a key
// added, changed or taken away shows everywhere or fails here.

#include "app/KeyHelp.h"
#include "app/KeyTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace app;

namespace {

std::string readSource(const char* path)
{
    std::ifstream in(std::string(DUNES_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The lines between the line holding begin and the line holding end.
std::string between(const std::string& text, const std::string& begin, const std::string& end)
{
    const std::size_t from = text.find(begin);
    if (from == std::string::npos)
        return "(no line with " + begin + ")";
    const std::size_t start = text.find('\n', from) + 1;
    const std::size_t stop = text.find(end, start);
    if (stop == std::string::npos)
        return "(no line with " + end + ")";
    return text.substr(start, text.rfind('\n', stop) + 1 - start);
}

TEST(KeyHelp, TheReadmeTheGuideAndTheManualPageListTheTable)
{
    struct Page {
        const char* path;
        const char* begin;
        const char* end;
        std::string expected;
        const char* remedy;
    };
    const Page pages[] = {
        {"README.md", "<!-- keys:", "<!-- end of keys", keysAsMarkdown(), "print_keys markdown"},
        {"docs/show.md", "<!-- keys:", "<!-- end of keys", keysAsMarkdown(), "print_keys markdown"},
        {"package/overthedunes.6", ".\\\" keys:", ".\\\" end of keys", keysAsRoff(), "print_keys roff"},
    };
    for (const Page& page : pages)
        EXPECT_EQ(between(readSource(page.path), page.begin, page.end), page.expected)
            << page.path << " lists other keys than the table: put the output of `" << page.remedy
            << "` between its marks";
}

// Every key is named in the help, once, under what it does; the digits as
// one run; and the help stays within a terminal's 80 columns.
TEST(KeyHelp, EveryKeyIsNamedUnderWhatItDoes)
{
    const std::string help = keysForHelp();
    std::istringstream lines(help);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(line.size(), 80u) << line;
    struct Case {
        ShowControl control;
        const char* label;
    };
    const Case cases[] = {
        {ShowControl::TogglePause, "Space, k"}, {ShowControl::Back, "Left / Right"}, {ShowControl::LongBack, "j / l"},
        {ShowControl::FrameBack, ", / ."},      {ShowControl::JumpTo, "0-9"},        {ShowControl::Louder, "+ / -"},
    };
    for (const Case& c : cases) {
        bool found = false;
        for (const KeyHelpLine& line : keyHelpLines) {
            if (line.command == KeyCommand::Control && line.control == c.control) {
                EXPECT_EQ(keyLabel(line), c.label);
                EXPECT_NE(help.find("  " + keyLabel(line) + " "), std::string::npos) << c.label;
                found = true;
            }
        }
        EXPECT_TRUE(found) << c.label;
    }
    EXPECT_NE(help.find("  f, F11, Alt+Enter"), std::string::npos);
}

} // namespace

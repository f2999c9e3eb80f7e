// print_keys: the show's key table (app/KeyTable.h) as each of its readers
// takes it: `print_keys help|markdown|roff|json`. The README's and
// docs/show.md's tables are its markdown, the manual page's KEYS entries its
// roff (tests/app/KeyHelpTest.cpp holds them to it); json is the bindings
// themselves, for a front end of another language.

#include "app/KeyHelp.h"
#include "app/KeyTable.h"

#include <cstdio>
#include <cstring>

namespace {

const char* commandName(app::KeyCommand command)
{
    switch (command) {
    case app::KeyCommand::Quit: return "quit";
    case app::KeyCommand::Readout: return "readout";
    case app::KeyCommand::FullScreen: return "fullscreen";
    case app::KeyCommand::Control: return "control";
    }
    return "";
}

// One binding a line: its virtual-key code, Alt, what it does (a request by
// its number in app::ShowControl) and its name.
void printJson()
{
    std::printf("[\n");
    for (std::size_t k = 0; k < app::keyBindings.size(); ++k) {
        const app::KeyBinding& b = app::keyBindings[k];
        std::printf("  {\"key\": %d, \"alt\": %s, \"command\": \"%s\", \"control\": %d, \"amount\": %g, \"name\": "
                    "\"%s\"}%s\n",
                    b.key, b.alt ? "true" : "false", commandName(b.command),
                    b.command == app::KeyCommand::Control ? int(b.control) : -1, b.amount, b.name,
                    k + 1 < app::keyBindings.size() ? "," : "");
    }
    std::printf("]\n");
}

} // namespace

int main(int argc, char** argv)
{
    const char* form = argc == 2 ? argv[1] : "";
    if (std::strcmp(form, "help") == 0)
        std::fputs(app::keysForHelp().c_str(), stdout);
    else if (std::strcmp(form, "markdown") == 0)
        std::fputs(app::keysAsMarkdown().c_str(), stdout);
    else if (std::strcmp(form, "roff") == 0)
        std::fputs(app::keysAsRoff().c_str(), stdout);
    else if (std::strcmp(form, "json") == 0)
        printJson();
    else {
        std::fprintf(stderr, "usage: print_keys help|markdown|roff|json\n");
        return 2;
    }
    return 0;
}

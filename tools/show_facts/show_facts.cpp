// The show's facts for what is not C++, printed as CMake commands: the
// build (cmake/ShowFacts.cmake) compiles and runs this program as it
// configures and hands the facts on to the page's script and the test
// scripts. Everything is read from the show's own definitions (the output
// rate, the song's 20 ms block, the timeline table and its functions, the
// numbers of the page's requests, the desktop's key help), so that nothing
// outside C++ works a scene's start or the show's end out again, counts
// requests or lists keys.
//
// Only what the compiler works out is printed: the program links nothing
// of the show, so the table's scene factories are never called, nor kept.

#include "app/KeyTable.h"
#include "app/OutputRate.h"
#include "show/PageRequest.h"
#include "show/ShowTimeline.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

struct SceneFact {
    const char* name;
    int order;
    int row;
    std::int64_t heardFrom; // the output frame the scene is first heard from
};

struct Facts {
    std::array<SceneFact, show::sceneCount> scenes;
    std::int64_t endFrame;
};

constexpr Facts collectFacts()
{
    Facts facts{};
    for (int k = 0; k < show::sceneCount; ++k) {
        const app::SceneSlot& slot = show::timeline.scenes[std::size_t(k)];
        facts.scenes[std::size_t(k)] = {slot.name, slot.firstOrder, slot.firstRow,
                                        show::heardFromFrame(slot.firstOrder, slot.firstRow)};
    }
    facts.endFrame = show::showEndFrame;
    return facts;
}

constexpr Facts facts = collectFacts();

// Seconds with three decimals, as the page shows and the scripts compare
// them: cut, not rounded, so that a moment printed is never past the one
// it stands for.
void printSeconds(std::int64_t frame)
{
    const std::int64_t whole = frame / app::outputRate;
    const std::int64_t thousandths = frame % app::outputRate * 1000 / app::outputRate;
    std::printf("%lld.%03lld", static_cast<long long>(whole), static_cast<long long>(thousandths));
}

// set(NAME a;b;c) from one field of every scene.
template <class Print>
void printSceneList(const char* name, Print print)
{
    std::printf("set(%s \"", name);
    for (std::size_t k = 0; k < facts.scenes.size(); ++k) {
        if (k > 0)
            std::printf(";");
        print(facts.scenes[k]);
    }
    std::printf("\")\n");
}

// Whether a text goes into the CMake string and the page's script as it is.
constexpr bool plainText(const char* text)
{
    for (; *text != '\0'; ++text) {
        if (*text == '"' || *text == '\\' || *text == '$' || *text == '@' || *text == '\n')
            return false;
    }
    return true;
}

constexpr bool keyTextsPlain()
{
    for (const app::KeyBinding& binding : app::keyBindings) {
        if (!plainText(binding.name))
            return false;
    }
    for (const app::KeyHelpLine& line : app::keyHelpLines) {
        if (!plainText(line.does))
            return false;
    }
    return true;
}
static_assert(keyTextsPlain(), "the key table's names and words go to the page as they are");

// The page's names of the viewer's requests, and its help: one line per
// line of the desktop's help, the keys named as the desktop names them. Esc
// is the browser's on the page (it leaves full screen), not the show's end.
void printPageKeys()
{
    std::printf("set(DUNES_PAGE_CONTROLS_JS \"");
    for (const show::PageControlName& entry : show::pageControlNames)
        std::printf("%s%s: %d", &entry == &show::pageControlNames.front() ? "" : ", ", entry.name, int(entry.control));
    std::printf("\")\n");
    std::printf("set(DUNES_PAGE_KEYS_JS \"");
    for (const app::KeyHelpLine& line : app::keyHelpLines) {
        if (line.command == app::KeyCommand::Quit)
            continue;
        // Quoted for the script inside the CMake string: \" there.
        std::printf("\n    { keys: [");
        const char* last = "";
        for (const bool second : {false, true}) {
            for (const app::KeyBinding& binding : app::keyBindings) {
                // The keypad's + and - are named as the others are: once.
                if (app::listedBy(line, binding, second) && std::strcmp(binding.name, last) != 0) {
                    std::printf("%s\\\"%s\\\"", last[0] == '\0' ? "" : ", ", binding.name);
                    last = binding.name;
                }
            }
        }
        std::printf("], does: \\\"%s\\\" },", line.does);
    }
    std::printf("\")\n");
}

} // namespace

int main()
{
    std::printf("set(DUNES_OUTPUT_RATE %d)\n", app::outputRate);
    std::printf("set(DUNES_BLOCK_FRAMES %lld)\n", static_cast<long long>(show::blockFrames));
    std::printf("set(DUNES_SCENE_COUNT %d)\n", show::sceneCount);
    printSceneList("DUNES_SCENE_NAMES", [](const SceneFact& scene) { std::printf("%s", scene.name); });
    printSceneList("DUNES_SCENE_FIRST_ORDERS", [](const SceneFact& scene) { std::printf("%d", scene.order); });
    printSceneList("DUNES_SCENE_FIRST_ROWS", [](const SceneFact& scene) { std::printf("%d", scene.row); });
    printSceneList("DUNES_SCENE_FIRST_SECONDS", [](const SceneFact& scene) { printSeconds(scene.heardFrom); });
    std::printf("set(DUNES_SHOW_END_ORDER %d)\n", show::showEndOrder);
    std::printf("set(DUNES_SHOW_END_ROW %d)\n", show::showEndRow);
    std::printf("set(DUNES_SHOW_END_SECONDS ");
    printSeconds(facts.endFrame);
    std::printf(")\n");
    // The page's requests by name, as a JavaScript object's fields.
    std::printf("set(DUNES_PAGE_REQUESTS_JS \"");
    for (const show::PageRequestName& entry : show::pageRequestNames)
        std::printf("%s%s: %d", &entry == &show::pageRequestNames.front() ? "" : ", ", entry.name, int(entry.request));
    std::printf("\")\n");
    printPageKeys();
    return 0;
}

// The show's facts for what is not C++, printed as CMake commands: the
// build (cmake/ShowFacts.cmake) compiles and runs this program as it
// configures and hands the facts on to the page's script and the test
// scripts. Everything is read from the show's own definitions (the output
// rate, the song's 20 ms block, the timeline table and its functions, the
// numbers of the page's requests), so that nothing outside C++ works a
// scene's start or the show's end out again, or counts requests.
//
// Only what the compiler works out is printed: the program links nothing
// of the show, so the table's scene factories are never called, nor kept.

#include "app/OutputRate.h"
#include "show/PageRequest.h"
#include "show/ShowTimeline.h"

#include <array>
#include <cstdint>
#include <cstdio>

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
        facts.scenes[std::size_t(k)] = {slot.name, slot.firstOrder, 0, show::heardFromFrame(slot.firstOrder, 0)};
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
    return 0;
}

#pragma once
// The show's timeline: one row per scene, in the order they play. Everything
// that counts scenes or knows where one starts or the show ends reads it from
// here: the program, the tools, the tests and benchmarks, and, through
// tools/show_facts, which prints them as the build configures, the page's
// script and the test scripts. A scene added needs its row here and its own
// files.

#include "app/OutputRate.h"
#include "app/SceneSchedule.h"
#include "data/SongBlob.h"
#include "data/SongCues.h"
#include "music/Output.h"
#include "music/Tempo.h"
#include "scenes/Scene1Surface.h"
#include "scenes/Scene2Crystal.h"
#include "scenes/Scene3Blob.h"
#include "scenes/Scene4Petal.h"
#include "scenes/Scene5Title.h"
#include "scenes/Scene6Lens.h"
#include "scenes/Scene7Greetings.h"
#include "scenes/Scene8Closing.h"

#include <array>
#include <cstdint>
#include <memory>

namespace show {

template <class SceneType>
std::unique_ptr<app::Scene> makeScene(std::shared_ptr<texgen::TextureBatch> programs)
{
    return std::make_unique<SceneType>(std::move(programs));
}

// name, first order and row, the loading bar's piece once it is built (bottom,
// right, top: the pieces climb the bar; the last narrows to its tip), factory.
inline constexpr auto timelineRows = std::to_array<app::SceneSlot>({
    {"Surface", 0, 0, {400, 124, 379}, makeScene<scenes::Scene1Surface>},
    {"Crystal", 2, 0, {357, 116, 336}, makeScene<scenes::Scene2Crystal>},
    {"Blob", 4, 0, {315, 108, 293}, makeScene<scenes::Scene3Blob>},
    {"Petal", 6, 0, {272, 100, 251}, makeScene<scenes::Scene4Petal>},
    {"Title", 10, 0, {229, 92, 208}, makeScene<scenes::Scene5Title>},
    {"Lens", 12, 0, {187, 84, 165}, makeScene<scenes::Scene6Lens>},
    {"Greetings", 14, 0, {144, 76, 123}, makeScene<scenes::Scene7Greetings>},
    {"Closing", 16, 0, {101, 68, 80}, makeScene<scenes::Scene8Closing>},
});

// The show ends at this order and row: the closing chord has rung out.
inline constexpr int showEndOrder = 16;
inline constexpr int showEndRow = 48;

static_assert(showEndOrder < data::songOrderCount && showEndRow < data::songRowsPerOrder,
              "the show ends inside the song: a longer show needs a longer song (tools/gen_song)");

inline constexpr app::ShowTimeline timeline{timelineRows, showEndOrder, showEndRow};
inline constexpr int sceneCount = timeline.sceneCount();

static_assert(app::wellFormed(timeline), "scenes start at order 0, row 0, one after another, before the end");

// Whether the closing title's row, wherever it stands, starts on the closing
// chord.
constexpr bool closingTitleOnTheChord()
{
    for (const app::SceneSlot& slot : timelineRows)
        if (slot.make == makeScene<scenes::Scene8Closing>)
            return slot.firstOrder == data::closingChordOrder && slot.firstRow == 0;
    return false;
}
static_assert(closingTitleOnTheChord(), "the closing title comes in on the closing chord");

// The song's clock at the show's output rate. Every order has the same rows
// and nothing in the score changes the tempo, so a position's first frame
// is a product; the show reads the position reached at the end of each
// output block, so a row is first seen from the start of the block it
// begins in.
static_assert(data::songRowsPerOrder > 0, "the timeline counts in orders of equal length");
inline constexpr std::int64_t framesPerRow =
    std::int64_t(data::songSpeed) * music::samplesPerTick(app::outputRate, data::songBpm);
inline constexpr std::int64_t blockFrames = music::ringLayoutFor(app::outputRate).blockLength;

constexpr std::int64_t frameOfRow(int order, int row)
{
    return (std::int64_t(order) * data::songRowsPerOrder + row) * framesPerRow;
}

// The first output frame at which the position order, row is heard.
constexpr std::int64_t heardFromFrame(int order, int row) { return frameOfRow(order, row) / blockFrames * blockFrames; }
constexpr double heardFromSeconds(int order, int row) { return double(heardFromFrame(order, row)) / app::outputRate; }

inline constexpr std::int64_t showEndFrame = heardFromFrame(showEndOrder, showEndRow);
inline constexpr double showEndSeconds = heardFromSeconds(showEndOrder, showEndRow);

// How many frames at fps frames a second come before the end: k / fps for
// k from 0 while the show still plays.
constexpr long showFrameCount(int fps) { return long((showEndFrame * fps + app::outputRate - 1) / app::outputRate); }

} // namespace show

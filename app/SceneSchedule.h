#pragma once
// The shape of a show's timeline: which scene the song position selects,
// which piece of the loading bar stands for each, and where the show ends.
// The show's own table fills it in (show/ShowTimeline.h); the framework only
// walks it, so that a scene added there needs nothing here.

#include "app/Scene.h"

#include <memory>
#include <span>

namespace texgen {
class TextureBatch;
}

namespace app {

constexpr int endOfShow = -1;

// One piece of the loading bar, in the show's 640 x 480 coordinates: a quad
// from x = 64 to right at its bottom and to right - 4 at its top, so that the
// dashed column narrows upwards; the last one narrows to the bar's tip.
struct LoadingPiece {
    int bottom;
    int right;
    int top;
};

// Makes a scene, nothing drawn yet; its textures come from the batch when
// there is one (built on a second thread), else it builds its own.
using SceneFactory = std::unique_ptr<Scene> (*)(std::shared_ptr<texgen::TextureBatch> programs);

// One row of the timeline. The constructor takes every field, so that a
// row left short does not compile rather than start with a null factory.
struct SceneSlot {
    constexpr SceneSlot(const char* name_, int firstOrder_, int firstRow_, LoadingPiece piece_, SceneFactory make_)
        : name(name_), firstOrder(firstOrder_), firstRow(firstRow_), piece(piece_), make(make_)
    {
    }
    // The song position the scene starts at, as the scenes are given it.
    constexpr SongPosition first() const { return songPosition(firstOrder, firstRow); }

    const char* name;   // as the page's timeline and the show's controls name it
    int firstOrder;     // the song order the scene starts at
    int firstRow;       // and its row there
    LoadingPiece piece; // drawn once the scene is built
    SceneFactory make;
};

// Rows of an order are counted 0 to 255 (a pattern has at most 256), so that
// positions compare as order, then row.
constexpr int rowsPerOrderAtMost = 256;

struct ShowTimeline {
    std::span<const SceneSlot> scenes; // in the order they play, the first from order 0
    int endOrder;                      // the show ends at this order and row
    int endRow;

    constexpr int sceneCount() const { return int(scenes.size()); }

    // Index of the scene playing at a position (before the end): the last
    // one started by then.
    constexpr int sceneAt(SongPosition position) const
    {
        int scene = 0;
        while (scene + 1 < sceneCount() && position >= scenes[std::size_t(scene + 1)].first())
            ++scene;
        return scene;
    }

    // The scene index for order and row, or endOfShow from the end on: the
    // positions compare as (order, row) pairs, so any row of a later order
    // is past the end too.
    constexpr int chooseScene(int order, int row) const
    {
        if (order > endOrder || (order == endOrder && row >= endRow))
            return endOfShow;
        return sceneAt(songPosition(order, row));
    }
};

// Whether a timeline can be played: scenes from order 0, row 0 on, each
// starting after the one before on a row an order has, the last before the
// end. The show's table is checked at compile time, the tests' fixtures at
// run time.
constexpr bool wellFormed(const ShowTimeline& timeline)
{
    if (timeline.scenes.empty() || timeline.scenes.front().first() != 0)
        return false;
    for (std::size_t k = 0; k < timeline.scenes.size(); ++k) {
        const SceneSlot& slot = timeline.scenes[k];
        if (slot.name == nullptr || slot.name[0] == '\0')
            return false;
        if (slot.firstOrder < 0 || slot.firstRow < 0 || slot.firstRow >= rowsPerOrderAtMost)
            return false;
        if (k > 0 && slot.first() <= timeline.scenes[k - 1].first())
            return false;
    }
    return timeline.scenes.back().first() < songPosition(timeline.endOrder, timeline.endRow);
}

} // namespace app

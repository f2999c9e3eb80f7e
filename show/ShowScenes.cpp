#include "show/ShowScenes.h"

#include "platform/Threads.h"
#include "scenes/toolkit/ProgramTexture.h"
#include "show/ShowTimeline.h"

namespace show {

std::vector<std::unique_ptr<app::Scene>> createShowScenes()
{
    // Their textures start building on the second core now, ahead of the
    // loading that asks for them one scene at a time.
    std::shared_ptr<texgen::TextureBatch> programs;
    if (platform::threadsAvailable())
        programs = scenes::startBuildingScenePrograms();
    std::vector<std::unique_ptr<app::Scene>> made;
    made.reserve(timeline.scenes.size());
    for (const app::SceneSlot& slot : timeline.scenes)
        made.push_back(slot.make(programs));
    return made;
}

} // namespace show

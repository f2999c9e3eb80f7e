#include "show/ShowScenes.h"

#include "platform/Threads.h"
#include "scenes/Scene1Surface.h"
#include "scenes/Scene2Crystal.h"
#include "scenes/Scene3Blob.h"
#include "scenes/Scene4Petal.h"
#include "scenes/Scene5Title.h"
#include "scenes/Scene6Lens.h"
#include "scenes/Scene7Greetings.h"
#include "scenes/Scene8Closing.h"
#include "scenes/toolkit/ProgramTexture.h"

namespace show {

std::array<std::unique_ptr<app::Scene>, app::sceneCount> createShowScenes()
{
    // Their textures start building on the second core now, ahead of the
    // loading that asks for them one scene at a time.
    std::shared_ptr<texgen::TextureBatch> programs;
    if (platform::threadsAvailable())
        programs = scenes::startBuildingScenePrograms();
    return {
        std::make_unique<scenes::Scene1Surface>(programs),
        std::make_unique<scenes::Scene2Crystal>(programs),
        std::make_unique<scenes::Scene3Blob>(programs),
        std::make_unique<scenes::Scene4Petal>(programs),
        std::make_unique<scenes::Scene5Title>(programs),
        std::make_unique<scenes::Scene6Lens>(programs),
        std::make_unique<scenes::Scene7Greetings>(programs),
        std::make_unique<scenes::Scene8Closing>(programs),
    };
}

} // namespace show

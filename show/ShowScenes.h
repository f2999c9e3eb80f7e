#pragma once
// The show's scenes, made from the timeline's rows in order (nothing drawn
// yet: each is initialised later, behind the loading bar). Their textures
// start building on a second thread at once (scenes::startBuildingScenePrograms)
// where the platform has threads, in a batch the scenes share and which goes
// with the last of them; elsewhere each builds when its scene asks for it.

#include "app/Scene.h"

#include <memory>
#include <vector>

namespace show {

std::vector<std::unique_ptr<app::Scene>> createShowScenes();

} // namespace show

#pragma once
// The show's eight scenes, created in order (nothing drawn yet: each is
// initialised later, behind the loading bar). Their textures start building
// on a second thread at once (scenes::startBuildingScenePrograms) where the
// platform has threads, in a batch the scenes share and which goes with the
// last of them; elsewhere each builds when its scene asks for it.

#include "app/Scene.h"
#include "app/SceneSchedule.h"

#include <array>
#include <memory>

namespace show {

std::array<std::unique_ptr<app::Scene>, app::sceneCount> createShowScenes();

} // namespace show

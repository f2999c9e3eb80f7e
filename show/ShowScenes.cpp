#include "show/ShowScenes.h"

#include "scenes/Scene1Surface.h"
#include "scenes/Scene2Crystal.h"
#include "scenes/Scene3Blob.h"
#include "scenes/Scene4Petal.h"
#include "scenes/Scene5Title.h"
#include "scenes/Scene6Lens.h"
#include "scenes/Scene7Greetings.h"
#include "scenes/Scene8Closing.h"

std::array<std::unique_ptr<Scene>, sceneCount> createShowScenes()
{
    return {
        std::make_unique<Scene1Surface>(),
        std::make_unique<Scene2Crystal>(),
        std::make_unique<Scene3Blob>(),
        std::make_unique<Scene4Petal>(),
        std::make_unique<Scene5Title>(),
        std::make_unique<Scene6Lens>(),
        std::make_unique<Scene7Greetings>(),
        std::make_unique<Scene8Closing>(),
    };
}

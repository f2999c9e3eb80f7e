#pragma once
// Stands in for a scene that is not built yet: clears the screen to a shade
// that tells the scenes apart.

#include "app/Scene.h"

#include <GL/gl.h>

class PlaceholderScene final : public Scene {
public:
    explicit PlaceholderScene(int number) : number_(number) {}

    bool init(SongPosition, float) override { return true; }

    bool render(SongPosition, float time) override
    {
        beginFrame(time);
        const float shade = 0.05f * float(number_);
        glClearColor(shade, shade, shade, 0.5f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
        endFrame(time);
        return true;
    }

private:
    int number_;
};

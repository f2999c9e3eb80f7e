#pragma once
// A current GL context on the headless display, with the extension registry
// filled, for tests that draw.

#include "app/GLWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

class HeadlessContext : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<app::GLWindow>(platform::createHeadlessDisplay());
        ASSERT_TRUE(window->create("test", 640, 480, 32, false));
        ASSERT_TRUE(window->show());
    }
    void TearDown() override
    {
        if (window)
            window->kill();
    }

    // The frame as RGB, top row first.
    std::vector<std::uint8_t> readFrame()
    {
        std::vector<std::uint8_t> rgb(640 * 480 * 3);
        EXPECT_TRUE(window->display().readPixels(rgb.data(), 640, 480));
        return rgb;
    }

    // Mean of one channel over a rectangle of the frame.
    static double mean(const std::vector<std::uint8_t>& rgb, int x0, int y0, int x1, int y1, int channel)
    {
        double sum = 0.0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++count)
                sum += rgb[(std::size_t(y) * 640 + std::size_t(x)) * 3 + std::size_t(channel)];
        return count ? sum / count : 0.0;
    }

    std::unique_ptr<app::GLWindow> window;
};

// A scene of type SceneType, initialised on the headless context as at
// start-up, and released before the context goes.
template <class SceneType>
class SceneFixture : public HeadlessContext {
protected:
    void SetUp() override
    {
        HeadlessContext::SetUp();
        if (HasFatalFailure())
            return;
        scene = std::make_unique<SceneType>();
        ASSERT_TRUE(scene->init(0, 0.0f));
    }
    void TearDown() override
    {
        scene.reset();
        HeadlessContext::TearDown();
    }

    std::unique_ptr<SceneType> scene;
};

// True when all three coordinates of a vector are finite.
inline bool finite(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

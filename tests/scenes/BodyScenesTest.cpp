// What the scenes built around a body of revolution share: their first frame
// is the white fade, dimmed by the fog they leave on, over everything they
// draw; and their bodies collapse to the centre point without a NaN where
// every ring's radius is 0.

#include "HeadlessContext.h"
#include "scenes/Scene3Blob.h"
#include "scenes/Scene4Petal.h"
#include "scenes/Scene5Title.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace app;
using namespace scenes;

namespace {

class BodyScenes : public HeadlessContext {};

TEST_F(BodyScenes, FirstFrameIsTheFoggedWhiteFade)
{
    struct Case {
        const char* scene;
        std::function<std::unique_ptr<Scene>()> make;
        SongPosition first;
        float time;
        std::vector<std::pair<int, int>> spots; // top-left corners of the squares measured
        int side;
        double level; // white dimmed by the fog at the fade's depth
    };
    const Case cases[] = {
        // White at full opacity, dimmed by the fog left on: 400 / 480 of 255.
        {"blob",
         [] { return std::make_unique<Scene3Blob>(); },
         songPosition(4, 0),
         27.8f,
         {{0, 0}, {320, 240}, {600, 400}},
         40,
         212.5},
        // White dimmed by the fog left on: 200 / 280 of 255.
        {"petal",
         [] { return std::make_unique<Scene4Petal>(); },
         songPosition(6, 0),
         41.74f,
         {{0, 0}, {300, 220}, {600, 440}},
         40,
         182.1},
        // The fade comes last: 200 / 280 of 255 even over the stripes and the title.
        {"title",
         [] { return std::make_unique<Scene5Title>(); },
         songPosition(10, 0),
         69.57f,
         {{0, 100}, {300, 220}, {606, 10}, {40, 330}},
         20,
         182.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const std::unique_ptr<Scene> scene = c.make();
        ASSERT_TRUE(scene->init(0, 0.0f));
        ASSERT_TRUE(scene->render(c.first, c.time));
        const auto rgb = readFrame();
        for (auto [x, y] : c.spots)
            for (int channel = 0; channel < 3; ++channel)
                EXPECT_NEAR(mean(rgb, x, y, x + c.side, y + c.side, channel), c.level, 2.0) << x << "," << y;
    }
}

TEST_F(BodyScenes, BodiesCollapseToThePointWithoutNaN)
{
    struct Case {
        const char* scene;
        std::function<const RevolutionBody&()> build;
    };
    Scene3Blob blob;
    Scene5Title title;
    ASSERT_TRUE(blob.init(0, 0.0f));
    ASSERT_TRUE(title.init(0, 0.0f));
    const Case cases[] = {
        // At t = 25 the ripple frequency is 0: every ring has radius 0.
        {"blob",
         [&]() -> const RevolutionBody& {
             blob.buildRippleBlob(5.0f, 0.0f);
             return blob.blob();
         }},
        // At t = 65 both ripple factors are 0 in every column.
        {"title",
         [&]() -> const RevolutionBody& {
             title.buildTwinRippleBody(3.0f, 0.0f, 0.0f);
             return title.body();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        const RevolutionBody& body = c.build();
        for (float coordinate : body.positions)
            ASSERT_EQ(coordinate, 0.0f);
        for (int i = 0; i < RevolutionBody::triangleCount; ++i)
            ASSERT_TRUE(finite(&body.faceNormals[std::size_t(i) * 3])) << i;
    }
}

} // namespace

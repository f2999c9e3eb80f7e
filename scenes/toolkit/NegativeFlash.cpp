/*
 * Times the negative flash from its trigger row and draws its inverting quad.
 */
#include "scenes/toolkit/NegativeFlash.h"

#include "scenes/toolkit/VertexArrays.h"

#include <GL/gl.h>

#include <array>

namespace scenes {

void NegativeFlash::observe(app::SongPosition position, float time)
{
    // Every frame on the trigger row restarts the time, so the fade back begins only after the
    // row's last frame.
    if (position == trigger_) {
        started_ = true;
        startTime_ = time;
    }
}

bool NegativeFlash::mix(float time, double& f) const
{
    if (!started_)
        return false;
    // At half speed, f is 0.5 one second after the start; at two seconds it reaches 1 and mix
    // returns false.
    f = (double(time) - double(startTime_)) * 0.5;
    return f < 1.0;
}

float NegativeFlash::fraction(float time) const
{
    double f = 0.0;
    return mix(time, f) ? float(f) : -1.0f;
}

void drawNegativeFlash(float grey, float alpha, float z)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(grey, grey, grey, alpha);
    const std::array<Point3, 4> screen{{{0.0f, 0.0f, z}, {0.0f, 480.0f, z}, {640.0f, 480.0f, z}, {640.0f, 0.0f, z}}};
    drawArrays(GL_QUADS, screen);
    glDisable(GL_BLEND);
}

} // namespace scenes

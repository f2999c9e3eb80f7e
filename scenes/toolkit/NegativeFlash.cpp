#include "scenes/Scene6NegativeFlash.h"

#include <GL/gl.h>

void NegativeFlash::observe(SongPosition position, float time)
{
    if (position == trigger_) {
        started_ = true;
        startTime_ = time;
    }
}

float NegativeFlash::fraction(float time) const
{
    if (!started_)
        return -1.0f;
    const double f = (double(time) - double(startTime_)) * 0.5;
    return f < 1.0 ? float(f) : -1.0f;
}

void drawNegativeFlash(float fraction)
{
    glClear(GL_DEPTH_BUFFER_BIT);
    // colour (1 - f) x (1 - destination) + destination x f: the negative at
    // f = 0, the picture itself at f = 1.
    glBlendFunc(GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA);
    glEnable(GL_BLEND);
    glColor4f(1.0f - fraction, 1.0f - fraction, 1.0f - fraction, fraction);
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, 480);
    glVertex2i(640, 480);
    glVertex2i(640, 0);
    glEnd();
    glDisable(GL_BLEND);
}

#include "scenes/toolkit/Fog.h"

#include <GL/gl.h>

namespace scenes {

void enableLinearFog(float start, float end)
{
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, black);
    // Linear fog ignores the density; it is set so the whole fog state is known.
    glFogf(GL_FOG_DENSITY, 0.1f);
    glHint(GL_FOG_HINT, GL_NICEST);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glEnable(GL_FOG);
}

} // namespace scenes

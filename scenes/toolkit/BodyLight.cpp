/*
 * Turns the body scenes' light on and off as fixed-function OpenGL state.
 */
#include "scenes/toolkit/BodyLight.h"

#include <GL/gl.h>

namespace scenes {

void enableBodyLight()
{
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    // w = 1 makes a positional light, placed through the model-view current at this call.
    const GLfloat position[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
    glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
    glLightfv(GL_LIGHT1, GL_POSITION, position);
    glEnable(GL_LIGHT1);
    glEnable(GL_LIGHTING);
}

void disableBodyLight()
{
    glDisable(GL_LIGHT1);
    glDisable(GL_LIGHTING);
}

} // namespace scenes

#include "scenes/Scene6WavyLens.h"

#include "scenes/toolkit/FaceNormals.h"
#include "scenes/toolkit/Sphere.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double halfTurn = 3.1415925;
constexpr double fullTurn = 6.283185;
constexpr double segmentFraction = 0.0078125; // 1 / 128
// The texture runs forth and back eight times around the rim; t steps 0.8 a ring.
constexpr double sRepeats = 8.0;
constexpr double tPerRing = 0.8;

} // namespace

void WavyLens::buildTriangles()
{
    // Same layout as the sky sphere; only the indices are kept, positions
    // and texcoords are overwritten by every build.
    float scratchNormals[vertexCount * 3];
    buildSphere(1.0f, 1.0f, rings, segments, positions, texcoords, triangles, scratchNormals);
}

void WavyLens::build(float a, float x)
{
    auto setVertex = [this](int v, double px, double py, double pz, double s, double t) {
        positions[v * 3 + 0] = float(px);
        positions[v * 3 + 1] = float(py);
        positions[v * 3 + 2] = float(pz);
        texcoords[v * 2 + 0] = float(s);
        texcoords[v * 2 + 1] = float(t);
    };

    setVertex(0, 0.0, 0.0, a, 0.5, 0.0);
    for (int j = 1; j <= rings - 2; ++j) {
        const double theta = j * halfTurn * 0.25;
        for (int k = 0; k < segments; ++k) {
            const double phi = k * segmentFraction * fullTurn;
            const double r = (std::cos(std::cos(phi) * double(x)) + 2.0) * double(a);
            const double sRamp = k * sRepeats * segmentFraction;
            const double s = k < segments / 2 ? sRamp : sRepeats - sRamp;
            setVertex(1 + (j - 1) * segments + k, std::cos(phi) * std::sin(theta) * r,
                      std::sin(phi) * std::sin(theta) * r, std::cos(theta) * r, s, j * tPerRing);
        }
    }
    setVertex(vertexCount - 1, 0.0, 0.0, -double(a), 0.5, 1.0);

    computeFaceNormals(triangleCount, positions, triangles, faceNormals, FlipNone, 0, {});
}

void WavyLens::draw() const
{
    glBegin(GL_TRIANGLES);
    for (int i = 0; i < triangleCount; ++i) {
        glNormal3fv(&faceNormals[i * 3]);
        for (int corner = 0; corner < 3; ++corner) {
            const std::int32_t v = triangles[i * 3 + corner];
            glTexCoord2fv(&texcoords[v * 2]);
            glVertex3fv(&positions[v * 3]);
        }
    }
    glEnd();
}

#include "scenes/toolkit/RevolutionBody.h"

#include "scenes/toolkit/Sphere.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

namespace scenes {

namespace {

// Pi and two pi to seven digits, one short of double's: the bodies' vertices,
// and through them the pinned frames, were built with these values, not with
// std::numbers::pi; the last digit moves a vertex by a few ulps.
constexpr double halfTurn = 3.1415925;
constexpr double fullTurn = 6.283185;

bool sameNormal(const TexturedVertex& record, const float* n)
{
    // Bits, not values: -0 and +0 light alike but are not the same record.
    // (memcmp rather than std::bit_cast, which the browser build's library lacks.)
    const float mine[3] = {record.nx, record.ny, record.nz};
    return std::memcmp(mine, n, sizeof mine) == 0;
}

} // namespace

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::layOut()
{
    static_assert(sphereVertexCount(rings, columns) == vertexCount);
    static_assert(sphereTriangleCount(rings, columns) == triangleCount);
    // Both sizes in use are powers of two, so these steps are exact.
    constexpr double ringStep = 1.0 / (rings - 1);
    constexpr double columnStep = 1.0 / columns;

    // The sphere generator lays out the very same triangles; its positions,
    // texcoords and normals are overwritten by every frame, so the face
    // normal array (larger than a vertex normal array) serves as its scratch.
    buildSphere(1.0f, 1.0f, rings, columns, positions, texcoords, triangles, faceNormals);
    for (int j = 0; j < rings; ++j) {
        const double theta = j * halfTurn * ringStep;
        sinTheta_[std::size_t(j)] = std::sin(theta);
        cosTheta_[std::size_t(j)] = std::cos(theta);
    }
    for (int k = 0; k < columns; ++k) {
        const double phi = k * columnStep * fullTurn;
        sinPhi_[std::size_t(k)] = std::sin(phi);
        cosPhi_[std::size_t(k)] = std::cos(phi);
    }
    positions.fill(0.0f);
    faceNormals.fill(0.0f);
    flipFlags.fill(0);
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::placeVertex(int ring, int column, double radius)
{
    const std::size_t v = std::size_t(1 + (ring - 1) * columns + column);
    const double sinTheta = sinTheta_[std::size_t(ring)];
    positions[v * 3 + 0] = float(cosPhi_[std::size_t(column)] * sinTheta * radius);
    positions[v * 3 + 1] = float(sinPhi_[std::size_t(column)] * sinTheta * radius);
    positions[v * 3 + 2] = float(cosTheta_[std::size_t(ring)] * radius);
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::placeColumn(int column, double radius)
{
    flipFlags[std::size_t(column)] = radius < 0.0 ? 1 : 0;
    for (int j = 1; j <= rings - 2; ++j)
        placeVertex(j, column, radius);
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::placePoles(float northZ, float southZ)
{
    positions[0] = 0.0f;
    positions[1] = 0.0f;
    positions[2] = northZ;
    const std::size_t south = std::size_t(southPole) * 3;
    positions[south + 0] = 0.0f;
    positions[south + 1] = 0.0f;
    positions[south + 2] = southZ;
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::setTexcoords(float sTiling, float tStep)
{
    constexpr double columnStep = 1.0 / columns;
    texcoords[0] = 0.5f;
    texcoords[1] = 0.0f;
    for (int j = 1; j <= rings - 2; ++j) {
        const float t = float(j * double(tStep));
        for (int k = 0; k < columns; ++k) {
            const double rise = k * double(sTiling) * columnStep;
            const std::size_t v = std::size_t(1 + (j - 1) * columns + k);
            texcoords[v * 2 + 0] = float(k < columns / 2 ? rise : sTiling - rise);
            texcoords[v * 2 + 1] = t;
        }
    }
    texcoords[std::size_t(southPole) * 2 + 0] = 0.5f;
    texcoords[std::size_t(southPole) * 2 + 1] = 1.0f;
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::computeNormals(FlipMode mode)
{
    computeFaceNormals(triangleCount, positions, triangles, faceNormals, mode, columns, flipFlags);
    latestRecord_.fill(-1);
    int count = 0;
    for (std::size_t c = 0; c < corners.size(); ++c) {
        const std::size_t v = std::size_t(triangles[c]);
        const float* n = &faceNormals[c / 3 * 3];
        std::int32_t r = latestRecord_[v];
        if (r < 0 || !sameNormal(records[std::size_t(r)], n)) {
            r = count++;
            records[std::size_t(r)] = {texcoords[v * 2],     texcoords[v * 2 + 1], n[0], n[1], n[2], positions[v * 3],
                                       positions[v * 3 + 1], positions[v * 3 + 2]};
            latestRecord_[v] = r;
        }
        corners[c] = std::uint16_t(r);
    }
    recordCount = count;
    uploaded_ = false;
}

template <int Rings, int Columns>
void RevolutionMesh<Rings, Columns>::draw() const
{
    if (!uploaded_) {
        buffers_.upload(std::span(records).first(std::size_t(recordCount)), corners, records.size());
        uploaded_ = true;
    }
    buffers_.draw(GL_TRIANGLES);
}

// The sizes the scenes use: the rippling bodies' and scene 6's lens.
template struct RevolutionMesh<65, 64>;
template struct RevolutionMesh<5, 128>;

} // namespace scenes

#pragma once
// The check the bodies of revolution share: where a body folds through its
// axis the scene flips the folded part's faces, so that every face whose
// corners agree on the flip looks away from the centre.

#include "HeadlessContext.h"
#include "scenes/toolkit/RevolutionBody.h"

#include <gtest/gtest.h>

#include <cstdint>

// Triangles first to end (not included) whose three corners have the same
// flip flag (flagOf maps a vertex to its index in flipFlags): each normal is
// finite and points away from the centre. Returns how many were checked.
template <class FlagOf>
int checkOutwardFaces(const scenes::RevolutionBody& body, int first, int end, FlagOf flagOf)
{
    int checked = 0;
    for (int i = first; i < end; ++i) {
        const std::int32_t* corner = &body.triangles[std::size_t(i) * 3];
        const std::uint8_t flag = body.flipFlags[std::size_t(flagOf(corner[0]))];
        if (body.flipFlags[std::size_t(flagOf(corner[1]))] != flag ||
            body.flipFlags[std::size_t(flagOf(corner[2]))] != flag)
            continue;
        const float* n = &body.faceNormals[std::size_t(i) * 3];
        EXPECT_TRUE(finite(n)) << "triangle " << i;
        double centroid[3] = {};
        for (int c = 0; c < 3; ++c)
            for (int axis = 0; axis < 3; ++axis)
                centroid[axis] += body.positions[std::size_t(corner[c]) * 3 + std::size_t(axis)];
        EXPECT_GE(centroid[0] * n[0] + centroid[1] * n[1] + centroid[2] * n[2], -1e-6) << "triangle " << i;
        ++checked;
    }
    return checked;
}

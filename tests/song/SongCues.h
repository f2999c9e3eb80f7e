#pragma once
// The rows the pictures react to, 71 in all: the light bulb's stabs (order 1),
// the crystal's beats (orders 2 and 3), the groove the blob and the petal move
// to (orders 4 to 9), the title's accents (orders 10 and 11), the lens's flash
// (order 13) and the closing chord (order 16).

#include <vector>

namespace songtest {

struct CueOrder {
    int order;
    std::vector<int> rows;
};

inline std::vector<CueOrder> cueRows()
{
    const std::vector<int> grooveRows = {0, 6, 16, 32, 38, 48, 62};
    return {
        {1, {48, 60, 62}},
        {2, {0, 6, 10, 12, 16, 32, 38, 42, 44, 48}},
        {3, {0, 6, 12, 30, 32, 38, 46, 48, 58, 60}},
        {4, grooveRows}, {5, grooveRows}, {6, grooveRows}, {7, grooveRows}, {8, grooveRows}, {9, grooveRows},
        {10, {0, 32}}, {11, {0, 32}},
        {13, {0}},
        {16, {0}},
    };
}

} // namespace songtest

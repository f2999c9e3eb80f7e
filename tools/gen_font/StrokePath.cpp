#include "tools/gen_font/StrokePath.h"

#include <cmath>

namespace genfont {

namespace {

constexpr double pi = 3.14159265358979323846;
// Fine enough that a flattened arc strays from the true one by far less than
// one supersample at the radii the generators use.
constexpr double arcStepDegrees = 2.0;

// Taylor series of sin on [-pi/2, pi/2]; 14 terms put the truncation error far
// below one ulp there.
double sineSeries(double x)
{
    const double x2 = x * x;
    double term = x;
    double sum = x;
    for (int k = 1; k < 14; ++k) {
        term = -term * x2 / double((2 * k) * (2 * k + 1));
        sum = sum + term;
    }
    return sum;
}

// Brings the angle into [-90, 90] degrees where the series is used, through
// sin(180 - a) = sin(a); the reductions are exact for the angles in the drawings.
double reduceForSine(double degrees)
{
    double a = std::fmod(degrees, 360.0);
    if (a > 180.0)
        a -= 360.0;
    if (a < -180.0)
        a += 360.0;
    if (a > 90.0)
        a = 180.0 - a;
    if (a < -90.0)
        a = -180.0 - a;
    return a;
}

} // namespace

double sineDegrees(double degrees) { return sineSeries(reduceForSine(degrees) * (pi / 180.0)); }

double cosineDegrees(double degrees) { return sineDegrees(degrees + 90.0); }

StrokePath& StrokePath::moveTo(double x, double y)
{
    pieceList.push_back({PathPoint{x, y}});
    return *this;
}

StrokePath& StrokePath::lineTo(double x, double y)
{
    if (pieceList.empty())
        return moveTo(x, y);
    pieceList.back().push_back(PathPoint{x, y});
    return *this;
}

StrokePath& StrokePath::arcTo(double cx, double cy, double rx, double ry, double startDegrees, double endDegrees)
{
    const double sweep = endDegrees - startDegrees;
    int steps = int(std::ceil(std::fabs(sweep) / arcStepDegrees));
    if (steps < 1)
        steps = 1;
    for (int i = 0; i <= steps; ++i) {
        const double a = startDegrees + sweep * double(i) / double(steps);
        lineTo(cx + rx * cosineDegrees(a), cy + ry * sineDegrees(a));
    }
    return *this;
}

} // namespace genfont

#include "texgen/WarpOperators.h"

#include "texgen/Constants.h"
#include "texgen/SoftSample.h"

#include <array>
#include <cmath>
#include <memory>

namespace texgen {

namespace {

// The float nearest the digits 0.15915495 (0x3E22F984), which is not the
// float nearest 1/(2*pi); the twirl angles were tuned with this one.
constexpr float twirlScale = 0.15915495f;

// Splits a displacement into its truncated integer part and the magnitude of
// the remainder: a negative offset still weights the right and lower pixels.
struct SplitOffset {
    int whole;
    double fraction;
};

SplitOffset splitOffset(float offset)
{
    const int whole = int(offset);
    return {whole, std::fabs(double(offset) - double(whole))};
}

} // namespace

namespace {

// The direction of the sine warp at each pixel depends on the position alone,
// so its cosine and sine are worked out once per process; each call only
// scales them by its amplitude.
struct SineWarpField {
    std::array<double, imageArea> cosine;
    std::array<double, imageArea> sine;
};

std::unique_ptr<SineWarpField> makeSineWarpField()
{
    auto field = std::make_unique<SineWarpField>();
    const double k = double(angleStep);
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const double xk = double(float(double(x) * k));
            const double yk = double(float(double(y) * k));
            // s1 takes the unrounded product; s3 uses s1 rounded to single.
            // The factors are 10/53, 2/15 and 10/69.
            const double s1 = std::sin(double(x) * k);
            const double s2 = std::sin(s1 * 0.18867924528301888 + yk);
            const double s3 = std::sin(double(float(s1)) * 0.13333333333333333 + yk);
            const double s4 = std::sin(s3 * 0.14492753623188406 + xk);
            const float theta = float((s2 + s4) * 6.283185);
            const std::size_t i = std::size_t(pixelIndex(x, y));
            field->cosine[i] = std::cos(double(theta));
            field->sine[i] = std::sin(double(theta));
        }
    }
    return field;
}

const SineWarpField& sineWarpField()
{
    // Kept to the very end of the process: a texture still building on a
    // second thread while the process ends may yet read it.
    static const SineWarpField* const field = makeSineWarpField().release();
    return *field;
}

} // namespace

void sineWarp(Channel& channel, int p, OperatorScratch& scratch)
{
    const SineWarpField& field = sineWarpField();
    const double amplitude = double(p);
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const std::size_t i = std::size_t(pixelIndex(x, y));
            const SplitOffset dx = splitOffset(float(field.cosine[i] * amplitude));
            const SplitOffset dy = splitOffset(float(field.sine[i] * amplitude));
            scratch.channel[i] =
                std::uint8_t(softSample(channel, x + dx.whole, y + dy.whole, dx.fraction, dy.fraction));
        }
    }
    channel = scratch.channel;
}

void twirl(Channel& channel, int p, OperatorScratch& scratch)
{
    for (int y = 0; y < imageSide; ++y) {
        for (int x = 0; x < imageSide; ++x) {
            const int dx = x - 128;
            const int dy = y - 128;
            const float radius = float(std::sqrt(double(dx * dx + dy * dy)));
            std::uint8_t& out = scratch.channel[std::size_t(pixelIndex(x, y))];
            if (radius >= 128.0f) {
                out = channel[std::size_t(pixelIndex(x, y))];
                continue;
            }
            // The angle falls linearly from p / (2 pi) radians at the centre
            // to 0 at radius 128.
            const float theta = float((128.0 - double(radius)) * 0.0078125 * double(p) * double(twirlScale));
            const double c = std::cos(double(theta));
            const double s = std::sin(double(theta));
            const SplitOffset u = splitOffset(float(c * dx + s * dy + 128.0));
            const SplitOffset v = splitOffset(float(c * dy + 128.0 - s * dx));
            out = std::uint8_t(softSample(channel, u.whole, v.whole, u.fraction, v.fraction));
        }
    }
    channel = scratch.channel;
}

} // namespace texgen

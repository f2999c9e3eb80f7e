#!/usr/bin/env python3
"""The reference values of the texture tests, computed here on their own.

GradientAndPatternsTest (the fractal plasma's cells, the sine plasma's
pixels) and PixelOperatorsTest (the warps' pixels) hold values that are not
read back from the code they test: they come from the formulas, evaluated
below in Python's doubles with every rounding to single precision done by
hand where the formulas ask for it (f32). Printed as the tests write them:

    reference_values.py                 prints the lines
    reference_values.py --check FILE... fails unless every line is in the
                                        FILEs (spaces aside)
"""

import math
import struct
import sys


def f32(value):
    """value rounded to the nearest single-precision float."""
    return struct.unpack('<f', struct.pack('<f', value))[0]


def from_bits(bits):
    return struct.unpack('<f', struct.pack('<I', bits))[0]


ANGLE_STEP = from_bits(0x3CC90FDA)      # 2 pi / 256 in single precision
ONE_OVER_255 = from_bits(0x3B808081)
JUST_BELOW_ONE = from_bits(0x3F7FFF58)  # 0.99999
ONE_OVER_16383 = f32(0.00006103888)
TWIRL_SCALE = f32(0.15915495)


def index(x, y):
    return ((y & 255) << 8) | (x & 255)


class Rand:
    """The texture generator's linear congruential sequence."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF


def fractal_plasma(seed, roughness):
    """Midpoint subdivision from one corner of 0.5: every edge midpoint of a
    row, then band by band the edges and the centres, each the mean of its
    neighbours plus noise that shrinks with the square's size."""
    rand = Rand(seed)
    grid = [0.0] * 65536
    grid[0] = 0.5
    a = 256
    while a > 1:
        h = a // 2
        roughness_scale = f32(roughness * 0.25)
        level_scale = f32(a * 0.00390625)

        def displaced(mean):
            noise = float(16383 - rand.next()) * roughness_scale * level_scale * ONE_OVER_16383
            value = mean + noise
            if value >= 1.0:
                value = JUST_BELOW_ONE
            if value < 0.0:
                value = 0.0
            return f32(value)

        def g(x, y):
            return grid[index(x, y)]

        for y in range(0, 256, a):
            for x in range(h, 256, a):
                grid[index(x, y)] = displaced((g(x - h, y) + g(x + h, y)) * 0.5)
        for y in range(h, 256, a):
            for x in range(0, 256, a):
                grid[index(x, y)] = displaced((g(x, y - h) + g(x, y + h)) * 0.5)
            for x in range(h, 256, a):
                grid[index(x, y)] = displaced(
                    (g(x - h, y + h) + g(x - h, y - h) + g(x + h, y + h) + g(x + h, y - h)) * 0.25)
        a //= 2
    return grid


def gradient_colour(stops, value):
    """(r, g, b) of value's fractional part between the stops (position,
    r, g, b), positions scaled by the single-precision 1/255."""
    magnitude = abs(value)
    fraction = magnitude - math.trunc(magnitude)
    place = [position * ONE_OVER_255 for position, *_ in stops]
    i = 0
    while i < len(stops) and place[i] < fraction:
        i += 1
    if i == 0:
        return tuple(stops[0][1:])
    if i == len(stops):
        return tuple(stops[-1][1:])
    t = (fraction - place[i - 1]) / (place[i] - place[i - 1])
    return tuple(int(float(high) * t + float(low) * (1.0 - t)) for low, high in zip(stops[i - 1][1:], stops[i][1:]))


def sine_plasma(p, x, y):
    """Two nested sines, the first's amplitude rounded to single precision,
    their sum a float."""
    k = ANGLE_STEP
    s1 = math.sin(float(p[0] * x) * k)
    s2 = math.sin(p[1] * 0.015625 * s1 + float(p[0] * y) * k + p[5] * k)
    t1 = f32(p[2] * 0.015625 * s2)
    s3 = math.sin(float(p[0] * y) * k)
    s4 = math.sin(p[3] * 0.015625 * s3 + float(p[0] * x) * k + p[6] * k)
    return f32(p[4] * 0.015625 * s4 + t1)


def busy_pattern(x, y):
    return (x * 7 + y * 13 + ((x * y) >> 3)) & 255


def soft_sample(source, column, row, fraction_x, fraction_y):
    """The pixel's own value averaged with its four diagonal neighbours,
    mixed by the fractions."""
    def at(x, y):
        return float(source(x & 255, y & 255))
    top = (1.0 - fraction_x) * at(column - 1, row - 1) + fraction_x * at(column + 1, row - 1)
    bottom = (1.0 - fraction_x) * at(column - 1, row + 1) + fraction_x * at(column + 1, row + 1)
    return int(0.5 * ((1.0 - fraction_y) * top + fraction_y * bottom + at(column, row)))


def split(offset):
    """A single-precision offset as its truncated whole part and the size of
    the rest."""
    whole = math.trunc(offset)
    return whole, abs(offset - whole)


def sine_warp(source, p, x, y):
    k = ANGLE_STEP
    xk = f32(x * k)
    yk = f32(y * k)
    s1 = math.sin(x * k)
    s2 = math.sin(s1 * (10 / 53) + yk)
    s3 = math.sin(f32(s1) * (2 / 15) + yk)
    s4 = math.sin(s3 * (10 / 69) + xk)
    theta = f32((s2 + s4) * 6.283185)
    dx, fx = split(f32(math.cos(theta) * p))
    dy, fy = split(f32(math.sin(theta) * p))
    return soft_sample(source, x + dx, y + dy, fx, fy)


def twirl(source, p, x, y):
    dx, dy = x - 128, y - 128
    radius = f32(math.sqrt(dx * dx + dy * dy))
    if radius >= 128.0:
        return source(x, y)
    theta = f32((128.0 - radius) * 0.0078125 * p * TWIRL_SCALE)
    c, s = math.cos(theta), math.sin(theta)
    u, fu = split(f32(c * dx + s * dy + 128.0))
    v, fv = split(f32(c * dy + 128.0 - s * dx))
    return soft_sample(source, u, v, fu, fv)


def float_literal(value):
    return repr(value) + 'f'


def lines():
    out = []
    cells = [1, 128 * 256 + 128, 200 * 256 + 17, 65535, 12345]
    for seed, roughness in [(245, 2), (177, 20), (2, 10)]:
        grid = fractal_plasma(seed, roughness)
        values = ', '.join(float_literal(grid[i]) for i in cells)
        out.append(f'{{{seed}, {roughness}, {{{values}}}}},')

    orange = [(0, 0, 0, 0), (127, 255, 128, 0), (255, 0, 0, 0)]
    p = [1, 58, 119, 25, 89, 32, 194]
    for x, y in [(0, 0), (17, 200), (128, 64), (255, 255), (90, 33)]:
        r, g, b = gradient_colour(orange, sine_plasma(p, x, y))
        out.append(f'EXPECT_EQ(planes.at({x}, {y}), packRgb({r}, {g}, {b}));')

    points = [(0, 0), (17, 200), (128, 64), (255, 255), (90, 33), (200, 140), (128, 128), (60, 190)]
    for name, warp, p in [('sineWarp', sine_warp, 10), ('sineWarp', sine_warp, 37), ('twirl', twirl, 50),
                          ('twirl', twirl, 255)]:
        values = ', '.join(str(warp(busy_pattern, p, x, y)) for x, y in points)
        out.append(f'{{{name}, {p}, {{{values}}}}},')
    return out


def main(argv):
    computed = lines()
    if len(argv) > 1 and argv[1] == '--check':
        text = ''.join(''.join(open(name, encoding='utf-8').read().split()) for name in argv[2:])
        missing = [line for line in computed if ''.join(line.split()) not in text]
        for line in missing:
            print('reference_values: not in the tests: ' + line, file=sys.stderr)
        print(f'reference_values: {len(computed) - len(missing)} of {len(computed)} lines found in the tests')
        return 1 if missing else 0
    print('\n'.join(computed))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))

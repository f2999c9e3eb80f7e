#include "dunes/CapturePart.h"

#include <gtest/gtest.h>

using namespace dunes;

TEST(CapturePart, TakesKOfNOnly)
{
    struct Case {
        const char* text;
        bool taken;
        long index;
        long count;
    };
    const Case cases[] = {
        {"0/1", true, 0, 1},         {"3/4", true, 3, 4},
        {"99999/100000", true, 99999, 100000},
        {"4/4", false, 0, 0},        // K counts from 0
        {"0/0", false, 0, 0},        {"1/100001", false, 0, 0},
        {"-1/4", false, 0, 0},       {"1/-4", false, 0, 0},
        {"1 /4", false, 0, 0},       {"1/4 ", false, 0, 0},
        {"1/4/5", false, 0, 0},      {"/4", false, 0, 0},
        {"1/", false, 0, 0},         {"1", false, 0, 0},
        {"0x1/4", false, 0, 0},      {"1/9999999999999", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        CapturePart part{7, 9};
        EXPECT_EQ(parsePart(c.text, part), c.taken) << "'" << c.text << "'";
        if (c.taken) {
            EXPECT_EQ(part.index, c.index) << c.text;
            EXPECT_EQ(part.count, c.count) << c.text;
        } else {
            EXPECT_EQ(part.index, 7) << "a refused text leaves the part alone: " << c.text;
        }
    }
}

// The parts of any split cover the whole once, in order, each as large as
// the others or one frame smaller.
TEST(CapturePart, PartsTileTheWholeCapture)
{
    for (const FrameSpan whole : {FrameSpan{0, 30}, FrameSpan{75, 6990}, FrameSpan{12, 13}}) {
        const long frames = whole.end - whole.first;
        for (long count : {1L, 2L, 3L, 4L, 7L, 64L}) {
            if (count > frames)
                continue;
            long next = whole.first;
            for (long k = 0; k < count; ++k) {
                const FrameSpan span = partFrames(whole, {k, count});
                EXPECT_EQ(span.first, next) << k << "/" << count;
                const long size = span.end - span.first;
                EXPECT_TRUE(size == frames / count || size == frames / count + 1) << k << "/" << count;
                next = span.end;
            }
            EXPECT_EQ(next, whole.end) << count;
        }
    }
    EXPECT_EQ(partFrames({0, 30}, {1, 4}).first, 7); // floor(1 * 30 / 4)
    EXPECT_EQ(partFrames({0, 30}, {1, 4}).end, 15);
}

TEST(CapturePart, LabelReadsBackExactlyAndRefusesOtherTexts)
{
    for (const double fps : {60.0, 29.97, 1.0 / 3.0, 240.0}) {
        const PartLabel label{.part = {3, 8}, .whole = {12, 7000}, .fps = fps, .width = 2560, .height = 1440};
        PartLabel read;
        ASSERT_TRUE(readLabel(labelText(label), read)) << labelText(label);
        EXPECT_EQ(read.part.index, 3);
        EXPECT_EQ(read.part.count, 8);
        EXPECT_EQ(read.whole.first, 12);
        EXPECT_EQ(read.whole.end, 7000);
        EXPECT_EQ(read.fps, fps); // exactly: the join compares the parts' rates
        EXPECT_EQ(read.width, 2560);
        EXPECT_EQ(read.height, 1440);
    }
    for (const char* text : {"", "Lavf59.27.100", "dunes capture part 4/4 of frames 0-30 at 10 fps, 640x480",
                             "dunes capture part 0/4 of frames 30-30 at 10 fps, 640x480",
                             "dunes capture part 0/4 of frames 0-30 at -10 fps, 640x480",
                             "dunes capture part 0/4 of frames 0-30 at 10fps, 640x480",
                             "dunes capture part 0/4 of frames 0-30 at nan fps, 640x480",
                             "dunes capture part 0/4 of frames 0-30 at 10 fps",
                             "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x0",
                             "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480 "}) {
        PartLabel read;
        EXPECT_FALSE(readLabel(text, read)) << "'" << text << "'";
    }
}

// Parts join only when everything that shapes the stream agrees; a part is
// kept in place of a new one only when it is that very part.
TEST(CapturePart, LabelsOfOneCaptureAgreeInAllButTheIndex)
{
    const PartLabel base{.part = {1, 4}, .whole = {0, 30}, .fps = 10.0, .width = 64, .height = 48};
    struct Case {
        const char* change;
        PartLabel label;
        bool sameCapture;
    };
    const auto changed = [&base](auto change) {
        PartLabel label = base;
        change(label);
        return label;
    };
    const Case cases[] = {
        {"nothing", base, true},
        {"index", changed([](PartLabel& l) { l.part.index = 2; }), true},
        {"count", changed([](PartLabel& l) { l.part.count = 5; }), false},
        {"first frame", changed([](PartLabel& l) { l.whole.first = 1; }), false},
        {"end frame", changed([](PartLabel& l) { l.whole.end = 31; }), false},
        {"fps", changed([](PartLabel& l) { l.fps = 10.000000000000002; }), false},
        {"width", changed([](PartLabel& l) { l.width = 66; }), false},
        {"height", changed([](PartLabel& l) { l.height = 50; }), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sameCapture(c.label, base), c.sameCapture) << c.change;
        EXPECT_EQ(sameCapture(base, c.label), c.sameCapture) << c.change;
        EXPECT_EQ(samePart(c.label, base), c.sameCapture && c.label.part.index == base.part.index) << c.change;
    }
}

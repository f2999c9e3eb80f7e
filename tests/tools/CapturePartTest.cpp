/*
 * Tests the capture-part helpers. parsePart reads a "K/N" text. partFrames splits a frame span
 * into N contiguous parts. labelText writes a part's label and readLabel reads it back.
 * describeDifference and sameStream decide whether two labels belong to one stream. Round trips
 * write a label, read it back, compare fields, then confirm with sameStream against the original.
 * Refusals are checked to return false, and parsePart is checked to leave its output untouched.
 */
#include "tools/dunes/CapturePart.h"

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
    // Accepted: K from 0 to N - 1, with N up to 100000. Refused: K equal to N, N of zero or above
    // 100000, signs, spaces, extra or missing halves, a hex prefix, a number too long, and the
    // empty text.
    const Case cases[] = {
        {"0/1", true, 0, 1},    {"3/4", true, 3, 4},       {"99999/100000", true, 99999, 100000},
        {"4/4", false, 0, 0}, // K counts from 0
        {"0/0", false, 0, 0},   {"1/100001", false, 0, 0}, {"-1/4", false, 0, 0},
        {"1/-4", false, 0, 0},  {"1 /4", false, 0, 0},     {"1/4 ", false, 0, 0},
        {"1/4/5", false, 0, 0}, {"/4", false, 0, 0},       {"1/", false, 0, 0},
        {"1", false, 0, 0},     {"0x1/4", false, 0, 0},    {"1/9999999999999", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The part starts as {7, 9} so a refusal can be seen to leave it as it was.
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
    // The spans hold 30 frames, 6915 frames and a single frame. The last one exercises the
    // smallest possible whole.
    for (const FrameSpan whole : {FrameSpan{0, 30}, FrameSpan{75, 6990}, FrameSpan{12, 13}}) {
        const long frames = whole.end - whole.first;
        for (long count : {1L, 2L, 3L, 4L, 7L, 64L}) {
            // Splits into more parts than there are frames are not checked.
            if (count > frames)
                continue;
            // next holds where the previous part ended, so each part must begin exactly there and
            // the last must end at whole.end.
            long next = whole.first;
            for (long k = 0; k < count; ++k) {
                const FrameSpan span = partFrames(whole, {k, count});
                EXPECT_EQ(span.first, next) << k << "/" << count;
                const long size = span.end - span.first;
                // Every part has floor(frames / count) frames or one more. For 30 frames in 4
                // parts that is 7 or 8.
                EXPECT_TRUE(size == frames / count || size == frames / count + 1) << k << "/" << count;
                next = span.end;
            }
            EXPECT_EQ(next, whole.end) << count;
        }
    }
    // Worked case: part 1 of 4 over 30 frames ends at floor(2 * 30 / 4) = 15.
    EXPECT_EQ(partFrames({0, 30}, {1, 4}).first, 7); // floor(1 * 30 / 4)
    EXPECT_EQ(partFrames({0, 30}, {1, 4}).end, 15);
}

TEST(CapturePart, LabelReadsBackExactlyAndRefusesOtherTexts)
{
    // 29.97 and 1/3 have no short decimal form, so the label must carry enough digits for
    // readLabel to give back the identical double.
    for (const double fps : {60.0, 29.97, 1.0 / 3.0, 240.0}) {
        const PartLabel label{.part = {3, 8},
                              .whole = {12, 7000},
                              .fps = fps,
                              .width = 2560,
                              .height = 1440,
                              .ssaa = 2,
                              .msaa = 4,
                              .codec = "libx264",
                              .preset = "veryfast",
                              .crf = 0,
                              .version = "1.0.0+git339",
                              .checksum = "sha256:9f86d08188"};
        PartLabel read;
        ASSERT_TRUE(readLabel(labelText(label), read)) << labelText(label);
        EXPECT_EQ(read.part.index, 3);
        EXPECT_EQ(read.part.count, 8);
        EXPECT_EQ(read.whole.first, 12);
        EXPECT_EQ(read.whole.end, 7000);
        EXPECT_EQ(read.fps, fps); // exactly: the join compares the parts' rates
        EXPECT_EQ(read.width, 2560);
        EXPECT_EQ(read.height, 1440);
        EXPECT_EQ(read.checksum, "sha256:9f86d08188");
        EXPECT_TRUE(sameStream(read, label)) << describeDifference(read, label);
    }
    // ssaa, msaa and crf are left unset here. The expected text shows ssaa 1, msaa 0 and crf -1,
    // and no checksum clause when the checksum is empty.
    const PartLabel archive{.part = {0, 2},
                            .whole = {0, 30},
                            .fps = 10,
                            .width = 640,
                            .height = 480,
                            .codec = "ffv1",
                            .preset = "-",
                            .version = "1.0.0",
                            .checksum = ""};
    EXPECT_EQ(labelText(archive), "dunes capture part 0/2 of frames 0-30 at 10 fps, 640x480, ssaa 1, msaa 0, "
                                  "codec ffv1, preset -, crf -1, version 1.0.0");
    const std::string tail = ", ssaa 1, msaa 0, codec ffv1, preset -, crf -1, version 1.0.0";
    // Refused texts include: empty, a foreign tag, K equal to N, an empty frame span, a negative
    // rate, "10fps" with no space, nan, no size or a zero height, a trailing space, an empty or
    // space-followed checksum, and labels without the option fields.
    for (const std::string& text :
         {std::string(), std::string("Lavf59.27.100"),
          "dunes capture part 4/4 of frames 0-30 at 10 fps, 640x480" + tail,
          "dunes capture part 0/4 of frames 30-30 at 10 fps, 640x480" + tail,
          "dunes capture part 0/4 of frames 0-30 at -10 fps, 640x480" + tail,
          "dunes capture part 0/4 of frames 0-30 at 10fps, 640x480" + tail,
          "dunes capture part 0/4 of frames 0-30 at nan fps, 640x480" + tail,
          "dunes capture part 0/4 of frames 0-30 at 10 fps" + tail,
          "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x0" + tail,
          "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480" + tail + " ",
          "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480" + tail + ", checksum ",
          "dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480" + tail + ", checksum sha256:00 ",
          // what parts said before they named their options
          std::string("dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480"),
          std::string("dunes capture part 0/4 of frames 0-30 at 10 fps, 640x480, ssaa 1, msaa 0")}) {
        PartLabel read;
        EXPECT_FALSE(readLabel(text, read)) << "'" << text << "'";
    }
}

// Parts join only when everything that shapes their stream is the same;
// the refusal names the option.
TEST(CapturePart, PartsOfOneStreamDifferInTheirPlaceOnly)
{
    const PartLabel base{.part = {0, 4},
                         .whole = {0, 30},
                         .fps = 10,
                         .width = 640,
                         .height = 480,
                         .ssaa = 1,
                         .msaa = 0,
                         .codec = "libx264",
                         .preset = "veryfast",
                         .crf = 18,
                         .version = "1.0.0+git5",
                         .checksum = ""};
    struct Case {
        // A plain function pointer is enough, since each lambda in the table captures nothing and
        // converts to one.
        void (*change)(PartLabel&);
        const char* difference;
    };
    // An empty difference marks labels of one stream. Only the part index and the checksum may
    // change without a refusal.
    const Case cases[] = {
        {[](PartLabel& l) { l.part.index = 3; }, ""},
        {[](PartLabel& l) { l.part.count = 5; }, "--part K/5, not K/4"},
        {[](PartLabel& l) {
             l.whole = {200, 210};
         },
         "--from/--to: frames 200-210, not 0-30"},
        // At another rate the frames differ too; the rate is named.
        {[](PartLabel& l) {
             l.fps = 20;
             l.whole = {0, 60};
         },
         "--fps 20, not 10"},
        {[](PartLabel& l) { l.fps = 29.97; }, "--fps 29.97, not 10"},
        {[](PartLabel& l) { l.fps = 10.000001; }, "--fps 10.000000999999999, not 10"},
        {[](PartLabel& l) { l.height = 482; }, "--size 640x482, not 640x480"},
        {[](PartLabel& l) { l.ssaa = 2; }, "--ssaa 2, not 1"},
        {[](PartLabel& l) { l.msaa = 4; }, "multisampling (the renderer's own) 4, not 0"},
        {[](PartLabel& l) { l.codec = "ffv1"; }, "-o a .mkv, not a .mp4"},
        {[](PartLabel& l) { l.preset = "slow"; }, "--preset slow, not veryfast"},
        {[](PartLabel& l) { l.crf = 23; }, "--crf 23, not 18"},
        {[](PartLabel& l) { l.version = "1.0.0+git6"; }, "made by dunes 1.0.0+git6, not 1.0.0+git5"},
        {[](PartLabel& l) { l.checksum = "sha256:00"; }, ""},
    };
    for (const Case& c : cases) {
        // Each case copies the base and changes one thing, so any difference comes from that
        // change alone.
        PartLabel other = base;
        c.change(other);
        EXPECT_EQ(describeDifference(other, base), c.difference);
        // sameStream must agree with describeDifference: true exactly when the description is
        // empty.
        EXPECT_EQ(sameStream(other, base), std::string_view(c.difference).empty());
    }
}

// dunes play's status line at every width: never longer than the room, the
// time always on it, and what goes goes in its turn (the meter, then the
// volume, the tempo, the loop mark, the pattern; the title is cut short
// before the order and the row go).

#include "tools/dunes/StatusLine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

dunes::StatusFields fields()
{
    dunes::StatusFields f;
    f.title = "a title of twenty-two";
    f.order = 3;
    f.lastOrder = 16;
    f.pattern = 12;
    f.row = 7;
    f.time = "1:05 / 2:48";
    f.speed = 6;
    f.bpm = 138;
    f.volume = "volume 150%";
    f.loop = true;
    f.meter = "#.:x:.#.";
    return f;
}

bool has(const std::string& line, const char* part) { return line.find(part) != std::string::npos; }

TEST(StatusLine, EveryWidthKeepsTheTimeAndDropsInTurn)
{
    const std::string full = dunes::fitStatusLine(fields(), 1000);
    EXPECT_EQ(full, ">  a title of twenty-two  order 3/16  pattern 12  row 07  1:05 / 2:48  speed 6  138 BPM  "
                    "volume 150%  loop  [#.:x:.#.]");
    // What each part goes with, in the order they go.
    const char* parts[] = {"[#.:x:.#.]", "volume 150%", "138 BPM", "loop", "pattern 12", "order 3/16", "row 07"};
    std::size_t lastGone = 0;
    for (int width = int(full.size()); width >= 0; --width) {
        SCOPED_TRACE(width);
        const std::string line = dunes::fitStatusLine(fields(), width);
        ASSERT_LE(line.size(), std::size_t(width));
        if (width >= 16) {
            EXPECT_TRUE(has(line, "1:05 / 2:48")) << line;
        }
        std::size_t gone = 0;
        while (gone < std::size(parts) && !has(line, parts[gone]))
            ++gone;
        for (std::size_t i = gone; i < std::size(parts); ++i)
            EXPECT_TRUE(has(line, parts[i])) << parts[i] << " gone before " << parts[gone - 1] << ": " << line;
        EXPECT_GE(gone, lastGone) << "came back: " << line;
        lastGone = gone;
        // The title is cut, not the order, while it is longer than its short form.
        if (!has(line, "order 3/16")) {
            EXPECT_FALSE(has(line, "a title of tw")) << line;
        }
    }
    EXPECT_EQ(dunes::fitStatusLine(fields(), 39), ">  a title of t  row 07  1:05 / 2:48");
}

TEST(StatusLine, PausedAndWithoutATitle)
{
    dunes::StatusFields f = fields();
    f.paused = true;
    f.title.clear();
    EXPECT_EQ(dunes::fitStatusLine(f, 40), "|| order 3/16  row 07  1:05 / 2:48");
    EXPECT_EQ(dunes::fitStatusLine(f, 8), "|| 1:05 ");
}

} // namespace

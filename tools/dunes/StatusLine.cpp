#include "tools/dunes/StatusLine.h"

#include <array>
#include <cstdio>

namespace dunes {

namespace {

// The parts after the title, in the line's order; drop is the turn each
// goes in when the line is too long (the time never does).
enum Part { orderPart, patternPart, rowPart, timePart, tempoPart, volumePart, loopPart, meterPart, partCount };
constexpr std::array<Part, 7> dropOrder{meterPart, volumePart, tempoPart, loopPart, patternPart, orderPart, rowPart};
// The shortest a title is cut to before the order and the row go.
constexpr std::size_t shortTitle = 12;

std::string assemble(const std::string& head, const std::string& title, const std::array<std::string, partCount>& parts)
{
    std::string line = head + title;
    for (const std::string& part : parts)
        if (!part.empty())
            line += "  " + part;
    return line;
}

} // namespace

std::string fitStatusLine(const StatusFields& f, int width)
{
    const std::size_t room = std::size_t(std::max(0, width));
    char text[64];
    std::array<std::string, partCount> parts;
    std::snprintf(text, sizeof text, "order %d/%d", f.order, f.lastOrder);
    parts[orderPart] = text;
    std::snprintf(text, sizeof text, "pattern %d", f.pattern);
    parts[patternPart] = text;
    std::snprintf(text, sizeof text, "row %02d", f.row);
    parts[rowPart] = text;
    parts[timePart] = f.time;
    std::snprintf(text, sizeof text, "speed %d  %d BPM", f.speed, f.bpm);
    parts[tempoPart] = text;
    parts[volumePart] = f.volume;
    parts[loopPart] = f.loop ? "loop" : "";
    parts[meterPart] = "[" + f.meter + "]";
    const std::string head = f.paused ? "|| " : ">  ";
    std::string title = f.title;

    std::size_t dropped = 0;
    const auto fits = [&] { return assemble(head, title, parts).size() <= room; };
    while (!fits() && dropped < dropOrder.size()) {
        // The title is cut to its short form before the order and the row go.
        if (dropOrder[dropped] == orderPart && title.size() > shortTitle) {
            const std::size_t over = assemble(head, title, parts).size() - room;
            title.resize(std::max(shortTitle, title.size() - std::min(title.size(), over)));
            continue;
        }
        parts[std::size_t(dropOrder[dropped++])].clear();
    }
    if (!fits()) {
        const std::size_t over = assemble(head, title, parts).size() - room;
        title.resize(title.size() - std::min(title.size(), over));
    }
    std::string line = assemble(head, title, parts);
    if (title.empty()) // no double space after the head
        line = head + line.substr(head.size() + std::min<std::size_t>(2, line.size() - head.size()));
    if (line.size() > room)
        line.resize(room);
    return line;
}

} // namespace dunes

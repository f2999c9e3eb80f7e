#pragma once
// What the page asks of the live show, through its one way in
// (platform::onPageRequest): the number is the request, the value goes with
// it. The page learns the numbers from the build (dunes-facts.js, which
// tools/show_facts writes from the table below), not by counting.

#include <array>

namespace show {

enum class PageRequest {
    Go,          // the click: the song may start (as soon as the show is built)
    TogglePause, // the play and pause button, Space, the media session
    Seek,        // to value seconds into the show
    SeekScene,   // to the start of the scene value scenes on (-1, 1)
    End,         // the control bar's end of the show
    Again,       // "watch it again", after the end
};

struct PageRequestName {
    PageRequest request;
    const char* name; // as the page's script calls it
};

inline constexpr auto pageRequestNames = std::to_array<PageRequestName>({
    {PageRequest::Go, "go"},
    {PageRequest::TogglePause, "togglePause"},
    {PageRequest::Seek, "seek"},
    {PageRequest::SeekScene, "seekScene"},
    {PageRequest::End, "end"},
    {PageRequest::Again, "again"},
});

constexpr bool everyRequestNamedOnce()
{
    for (std::size_t k = 0; k < pageRequestNames.size(); ++k) {
        if (pageRequestNames[k].request != PageRequest(k) || pageRequestNames[k].name == nullptr)
            return false;
    }
    return pageRequestNames.back().request == PageRequest::Again;
}
static_assert(everyRequestNamedOnce(), "every page request has its name, in the enum's order");

} // namespace show

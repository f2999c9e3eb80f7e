#pragma once
// What the page asks of the live show, through its one way in
// (platform::onPageRequest): the number is the request, the value goes with
// it. The page learns the numbers from the build (dunes-facts.js, which
// tools/show_facts writes from the tables below), not by counting.

#include "app/ShowControls.h"

#include <array>

namespace show {

enum class PageRequest {
    Go,        // the click: the song may start (as soon as the show is built)
    Control,   // the viewer's request value (an app::ShowControl), as a key asks it
    Seek,      // to value seconds into the show, held within it
    End,       // the control bar's end of the show
    Again,     // "watch it again", after the end
    SetVolume, // the gain after the mix, value 0 to 1
    SetMuted,  // value 1 mutes, 0 lets the sound back
};

struct PageRequestName {
    PageRequest request;
    const char* name; // as the page's script calls it
};

inline constexpr auto pageRequestNames = std::to_array<PageRequestName>({
    {PageRequest::Go, "go"},
    {PageRequest::Control, "control"},
    {PageRequest::Seek, "seek"},
    {PageRequest::End, "end"},
    {PageRequest::Again, "again"},
    {PageRequest::SetVolume, "setVolume"},
    {PageRequest::SetMuted, "setMuted"},
});

// The viewer's requests as the page's script names them (its buttons and
// the media session ask for some of them by name).
struct PageControlName {
    app::ShowControl control;
    const char* name;
};

inline constexpr auto pageControlNames = std::to_array<PageControlName>({
    {app::ShowControl::TogglePause, "togglePause"},
    {app::ShowControl::Back, "back"},
    {app::ShowControl::Forward, "forward"},
    {app::ShowControl::LongBack, "longBack"},
    {app::ShowControl::LongForward, "longForward"},
    {app::ShowControl::FrameBack, "frameBack"},
    {app::ShowControl::FrameForward, "frameForward"},
    {app::ShowControl::PreviousScene, "previousScene"},
    {app::ShowControl::NextScene, "nextScene"},
    {app::ShowControl::Start, "start"},
    {app::ShowControl::End, "end"},
    {app::ShowControl::JumpTo, "jumpTo"},
    {app::ShowControl::ToggleMute, "toggleMute"},
    {app::ShowControl::Louder, "louder"},
    {app::ShowControl::Softer, "softer"},
});

constexpr bool everyNameInOrder()
{
    for (std::size_t k = 0; k < pageRequestNames.size(); ++k) {
        if (pageRequestNames[k].request != PageRequest(k) || pageRequestNames[k].name == nullptr)
            return false;
    }
    if (pageControlNames.size() != std::size_t(app::ShowControl::count))
        return false;
    for (std::size_t k = 0; k < pageControlNames.size(); ++k) {
        if (pageControlNames[k].control != app::ShowControl(k) || pageControlNames[k].name == nullptr)
            return false;
    }
    return pageRequestNames.back().request == PageRequest::SetMuted;
}
static_assert(everyNameInOrder(), "every page request and viewer's request has its name, in its enum's order");

} // namespace show

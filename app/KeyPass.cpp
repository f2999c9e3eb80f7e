#include "app/KeyPass.h"

#include "platform/VirtualKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

// The viewer's keys. Each request may have several keys (the main
// keyboard's and the keypad's).
struct ControlKey {
    int key;
    ShowControl control;
};

constexpr std::array<ControlKey, 11> controlKeys = {{
    {platform::VK_SPACE, ShowControl::TogglePause},
    {platform::VK_LEFT, ShowControl::Back},
    {platform::VK_RIGHT, ShowControl::Forward},
    {platform::VK_PRIOR, ShowControl::PreviousScene},
    {platform::VK_NEXT, ShowControl::NextScene},
    {platform::VK_HOME, ShowControl::Start},
    {'M', ShowControl::ToggleMute},
    {platform::VK_OEM_PLUS, ShowControl::Louder}, // the = + key
    {platform::VK_ADD, ShowControl::Louder},
    {platform::VK_OEM_MINUS, ShowControl::Softer},
    {platform::VK_SUBTRACT, ShowControl::Softer},
}};

// Every request has a key.
constexpr bool everyControlHasAKey()
{
    for (int c = 0; c <= int(ShowControl::Softer); ++c) {
        bool found = false;
        for (const ControlKey& k : controlKeys)
            found = found || int(k.control) == c;
        if (!found)
            return false;
    }
    return true;
}
static_assert(everyControlHasAKey(), "a viewer's request without a key");

const char* const rateUnknown = " .:[fps ...]:.";

// Whole seconds as M:SS, truncated toward zero; at most 99 hours.
int formatClock(char* out, std::size_t size, double seconds)
{
    const int whole = seconds > 0.0 ? int(std::min(seconds, 99.0 * 3600.0)) : 0;
    return std::snprintf(out, size, "%d:%02d", whole / 60 % 10000, whole % 60);
}

} // namespace

KeyPass::KeyPass(const char* baseTitle)
{
    std::strncpy(baseTitle_.data(), baseTitle, 255);
    baseTitle_[255] = '\0';
    std::strcpy(rate_.data(), rateUnknown);
}

// The base title gives way to the picture's size, the time and the note, so
// the read-out still fits.
int KeyPass::baseRoom() const
{
    return 228 - int(std::strlen(size_.data())) - int(std::strlen(clock_.data())) -
           int(std::strlen(samplesNote_.data()));
}

void KeyPass::setSamplesNote(const char* why)
{
    if (why == nullptr || why[0] == '\0')
        samplesNote_[0] = '\0';
    else
        std::snprintf(samplesNote_.data(), samplesNote_.size(), ", no msaa: %.80s", why);
}

void KeyPass::setPictureSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        size_[0] = '\0';
    else
        std::snprintf(size_.data(), size_.size(), " %dx%d", width, height);
}

void KeyPass::setShowTime(double seconds, double length)
{
    std::array<char, 32> clock{};
    if (length > 0.0) {
        std::array<char, 14> now{};
        std::array<char, 14> total{};
        // The clock can run on past the end on a slow pass (the song's
        // position lags): the time shown stops at the length.
        formatClock(now.data(), now.size(), std::min(seconds, length));
        formatClock(total.data(), total.size(), length);
        std::snprintf(clock.data(), clock.size(), " %s / %s", now.data(), total.data());
    }
    if (std::strcmp(clock.data(), clock_.data()) != 0) {
        clock_ = clock;
        clockChanged_ = true;
    }
}

void KeyPass::composeTitle()
{
    std::snprintf(title_.data(), title_.size(), "! %.*s %s%s%s%s", baseRoom(), baseTitle_.data(), rate_.data(),
                  clock_.data(), size_.data(), samplesNote_.data());
}

KeyPassAction KeyPass::run(KeyState& keys, FrameTimer& timer, int frameCount)
{
    const KeyPassAction action = look(keys, timer, frameCount);
    keys.polled();
    return action;
}

KeyPassAction KeyPass::look(KeyState& keys, FrameTimer& timer, int frameCount)
{
    if (keys.isDown(platform::VK_ESCAPE))
        return KeyPassAction::Quit;

    if (keys.isDown(platform::VK_F12)) {
        keys.setKey(platform::VK_F12, 0);
        fpsShown_ = !fpsShown_;
        if (fpsShown_) {
            std::strcpy(rate_.data(), rateUnknown);
            composeTitle();
        } else {
            std::memcpy(title_.data(), baseTitle_.data(), baseTitle_.size());
        }
        clockChanged_ = false;
        return KeyPassAction::SetTitle;
    }

    for (const ControlKey& k : controlKeys) {
        if (keys.isDown(k.key)) {
            keys.setKey(k.key, 0);
            control_ = k.control;
            return KeyPassAction::Control;
        }
    }

    if (!fpsShown_)
        return KeyPassAction::None;
    // Whole seconds, truncated toward zero; no division before second 4.
    const int seconds = static_cast<int>(timer.elapsed());
    if (seconds > 0 && seconds % 4 == 0) {
        std::snprintf(rate_.data(), rate_.size(), "%s %d %s", " .:[fps ", frameCount / seconds, "]:.");
        composeTitle();
        clockChanged_ = false;
        return KeyPassAction::SetTitle;
    }
    if (clockChanged_) {
        composeTitle();
        clockChanged_ = false;
        return KeyPassAction::SetTitle;
    }
    return KeyPassAction::None;
}

} // namespace app

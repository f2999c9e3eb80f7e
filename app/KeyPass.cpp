#include "app/KeyPass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace app {

namespace {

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
    std::strcpy(rateNumber_.data(), "...");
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
    std::array<char, 32> size{};
    if (width > 0 && height > 0)
        std::snprintf(size.data(), size.size(), " %dx%d", width, height);
    if (std::strcmp(size.data(), size_.data()) != 0) {
        size_ = size;
        clockChanged_ = true;
    }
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
    // The size and the note each start with their separator (" WxH",
    // ", no msaa: ..."): the screen's text puts a comma before the size.
    std::snprintf(screenText_.data(), screenText_.size(), "fps %s%s%s%s", rateNumber_.data(),
                  size_[0] != '\0' ? "," : "", size_.data(), samplesNote_.data());
}

KeyPassAction KeyPass::press(int key, bool alt, bool repeat)
{
    const KeyBinding* binding = findKey(key, alt);
    if (binding == nullptr)
        return KeyPassAction::None;
    switch (binding->command) {
    case KeyCommand::Quit: return KeyPassAction::Quit;
    case KeyCommand::Readout: toggleReadout(); return KeyPassAction::SetTitle;
    case KeyCommand::FullScreen: return repeat ? KeyPassAction::None : KeyPassAction::FullScreen;
    case KeyCommand::Control:
        control_ = binding->control;
        amount_ = binding->amount;
        return KeyPassAction::Control;
    }
    return KeyPassAction::None;
}

void KeyPass::toggleReadout()
{
    fpsShown_ = !fpsShown_;
    if (fpsShown_) {
        std::strcpy(rate_.data(), rateUnknown);
        std::strcpy(rateNumber_.data(), "...");
        composeTitle();
    } else {
        std::memcpy(title_.data(), baseTitle_.data(), baseTitle_.size());
        screenText_[0] = '\0';
    }
    clockChanged_ = false;
}

KeyPassAction KeyPass::readout(FrameTimer& timer, int frameCount)
{
    if (!fpsShown_)
        return KeyPassAction::None;
    // Whole seconds, truncated toward zero; no division before second 4.
    const int seconds = static_cast<int>(timer.elapsed());
    if (seconds > 0 && seconds % 4 == 0) {
        std::snprintf(rate_.data(), rate_.size(), "%s %d %s", " .:[fps ", frameCount / seconds, "]:.");
        std::snprintf(rateNumber_.data(), rateNumber_.size(), "%d", frameCount / seconds);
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

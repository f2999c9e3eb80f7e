#include "app/KeyPass.h"

#include "platform/VirtualKeys.h"

#include <cstdio>
#include <cstring>

namespace app {

KeyPass::KeyPass(const char* baseTitle)
{
    std::strncpy(baseTitle_.data(), baseTitle, 255);
    baseTitle_[255] = '\0';
}

// The base title gives way to the picture's size and the note, so the
// read-out still fits.
int KeyPass::baseRoom() const
{
    return 228 - int(std::strlen(size_.data())) - int(std::strlen(samplesNote_.data()));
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
        if (fpsShown_)
            std::snprintf(title_.data(), title_.size(), "! %.*s %s%s%s", baseRoom(), baseTitle_.data(),
                          " .:[fps ...]:.", size_.data(), samplesNote_.data());
        else
            std::memcpy(title_.data(), baseTitle_.data(), baseTitle_.size());
        return KeyPassAction::SetTitle;
    }

    // Whole seconds, truncated toward zero; no division before second 4.
    const int seconds = static_cast<int>(timer.elapsed());
    if (fpsShown_ && seconds > 0 && seconds % 4 == 0) {
        std::snprintf(title_.data(), title_.size(), "! %.*s %s %d %s%s%s", baseRoom(), baseTitle_.data(),
                      " .:[fps ", frameCount / seconds, "]:.", size_.data(), samplesNote_.data());
        return KeyPassAction::SetTitle;
    }
    return KeyPassAction::None;
}

} // namespace app

// The sound module (dunes-sound.wasm) has no sound card and no clock of its
// own: the page's audio worklet plays what it mixes and keeps the time. The
// player's default open, which would ask for these, is never called there;
// they answer that no device is to be had.

#include "platform/AudioDevice.h"

namespace platform {

std::unique_ptr<AudioDevice> createSystemAudioDevice(void (*)(void*), void*) { return nullptr; }
std::unique_ptr<AudioDevice> createClockAudioDevice() { return nullptr; }

} // namespace platform

#include "platform/AudioDevice.h"

namespace platform {

// The page has no threads of the program's: its sound is driven from the
// page (PageAudioDevice.cpp).
void raiseAudioThreadPriority() {}

} // namespace platform

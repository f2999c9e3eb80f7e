#include "platform/AudioDevice.h"

#include "platform/win32/Windows.h"

namespace platform {

void raiseAudioThreadPriority()
{
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL); // a refusal leaves the normal priority
}

} // namespace platform

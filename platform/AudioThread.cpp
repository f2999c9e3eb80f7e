#include "platform/AudioDevice.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void raiseAudioThreadPriority()
{
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters); // refused without the right: fine
}

} // namespace platform

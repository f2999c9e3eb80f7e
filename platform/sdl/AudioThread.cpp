#include "platform/AudioDevice.h"

#include <pthread.h>
#include <sched.h>

namespace platform {

void raiseAudioThreadPriority()
{
    // Named, so that a look at the process (top -H, /proc/PID/task) tells
    // the thread that keeps the sound going from the others.
    pthread_setname_np(pthread_self(), "dunes-output");
    sched_param parameters{};
    parameters.sched_priority = sched_get_priority_max(SCHED_FIFO);
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameters); // refused without the right: fine
}

} // namespace platform

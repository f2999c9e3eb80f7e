/*
 * On this platform, threads may always be started.
 */
#include "platform/Threads.h"

namespace platform {

bool threadsAvailable() { return true; }

} // namespace platform

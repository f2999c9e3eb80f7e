#include "platform/Threads.h"

namespace platform {

// The program is built without threads: std::thread would end it.
bool threadsAvailable() { return false; }

} // namespace platform

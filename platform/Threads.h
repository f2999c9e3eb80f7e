#pragma once
// Whether the program may start threads of its own. The browser's page has
// none to give (they would need a cross-origin isolated server); there, work
// meant for a second thread stays on the one thread.

namespace platform {

bool threadsAvailable();

} // namespace platform

#include "music/Output.h"

#include "music/FileCallbacks.h"

namespace music {

namespace {
FileCallbacks installedCallbacks;
}

void setFileCallbacks(const FileCallbacks& callbacks)
{
    installedCallbacks = callbacks.complete() ? callbacks : FileCallbacks{};
}
const FileCallbacks& fileCallbacks() { return installedCallbacks; }

XmSong* currentSong() { return nullptr; }
bool stopPlayback(XmSong* song) { return song != nullptr; }

} // namespace music

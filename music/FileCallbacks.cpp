#include "music/FileCallbacks.h"

namespace music {

namespace {

// The one set of the process.
FileCallbacks& installed()
{
    static FileCallbacks callbacks;
    return callbacks;
}

} // namespace

void setFileCallbacks(const FileCallbacks& callbacks)
{
    installed() = callbacks.complete() ? callbacks : FileCallbacks{};
}

const FileCallbacks& fileCallbacks() { return installed(); }

} // namespace music

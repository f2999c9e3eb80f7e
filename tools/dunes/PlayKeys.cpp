/*
 * Finds the playKeys entry that the start of text matches, where the longest byte match wins.
 */
#include "tools/dunes/PlayKeys.h"

namespace dunes {

const PlayKey* matchPlayKey(std::string_view text)
{
    const PlayKey* best = nullptr;
    // The strict comparison means that, of two equally long matches, the one listed first stays.
    for (const PlayKey& key : playKeys)
        if (text.starts_with(key.bytes) && (!best || key.bytes.size() > best->bytes.size()))
            best = &key;
    return best;
}

} // namespace dunes

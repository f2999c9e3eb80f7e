/*
 * Resets every voice to its defaults and numbers each by its place in the array.
 */
#include "music/MixVoice.h"

namespace music {

void clearVoices(MixVoices& voices)
{
    for (std::size_t i = 0; i < voices.size(); ++i) {
        voices[i] = MixVoice{};
        voices[i].index = std::int32_t(i);
    }
}

} // namespace music

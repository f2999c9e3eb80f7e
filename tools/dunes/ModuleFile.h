#pragma once
// XM modules from the command line, as the song and play commands take them:
// a file or standard input ("-"), read whole into the blob the player reads
// (a 32-bit little-endian byte count, then the module), and the loader's
// warnings told one a line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dunes {

// The name messages give the module: "-" is standard input, null the
// embedded song.
std::string moduleName(const char* path);

// The blob of the module at path, or of the embedded song for null. False,
// with a one-line reason in error, when the file cannot be read or is larger
// than any module the tools play.
bool loadBlob(const char* path, std::vector<std::uint8_t>& blob, std::string& error);

// The loader's warnings, one a line: "dunes COMMAND: NAME: warning: ...".
void warnAbout(std::string_view command, const char* name, std::string_view warnings);

} // namespace dunes

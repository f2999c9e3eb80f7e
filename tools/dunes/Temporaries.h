#pragma once
// The hidden files and folders the tools are writing right now, removed
// whatever way the process ends before they take their names: by the
// handler of SIGINT, SIGTERM and SIGHUP, and, for SIGKILL (which no handler
// sees), by a small watcher process that outlives this one just long enough
// to notice. Outputs written to an unnamed file (O_TMPFILE) need neither.

#include <string>

namespace dunes {

enum class TemporaryKind : char { file = 'F', folder = 'D' };

// Starts the handlers (and the watcher, once) and notes path; returns the
// note's slot, or -1 when the table is full or the path too long (the path
// is then left to the caller's own clean-up).
int rememberTemporary(const std::string& path, TemporaryKind kind);
// The path took its final name, or was removed by the caller.
void forgetTemporary(int slot);

// Removes a file, or a folder and the files in it (one level: the tools'
// hidden folders hold only files). Uses only system calls, so that signal
// handlers may call it.
void removeTemporary(const char* path, TemporaryKind kind);

} // namespace dunes

#pragma once
// The hidden files and folders the tools are writing right now, removed
// whatever way the process ends before they take their names: by the
// handler of SIGINT, SIGTERM and SIGHUP, and, for SIGKILL (which no handler
// sees), by a small watcher process that outlives this one just long enough
// to notice. Outputs written to an unnamed file (O_TMPFILE) need neither.
//
// The handler also says, in one line on standard error, which of the user's
// outputs it left as they were: "dunes song: interrupted: x.wav left as it
// was". The process then dies of the signal, as a shell expects (status 130
// after Ctrl-C).

#include <string>
#include <string_view>

namespace files {

enum class TemporaryKind : char { file = 'F', folder = 'D' };

// Starts the handlers (and the watcher, once) and notes path; returns the
// note's slot, or -1 when the table is full or the path too long (the path
// is then left to the caller's own clean-up).
int rememberTemporary(const std::string& path, TemporaryKind kind);
// The path took its final name, or was removed by the caller.
void forgetTemporary(int slot);

// The command's name for that line ("dunes song"); the handlers start
// here, so that a signal at any moment after it says its line.
void nameInterruptedCommand(std::string_view name);
// Notes an output by the name the user gave it while it is being written;
// returns the note's slot, or -1 when the table is full or the name too
// long (the output then goes unnamed in the line).
int rememberOutput(const std::string& shown);
// The output took its name, or was given up.
void forgetOutput(int slot);

// Removes a file, or a folder and the files in it (one level: the tools'
// hidden folders hold only files). Uses only system calls, so that signal
// handlers may call it.
void removeTemporary(const char* path, TemporaryKind kind);

} // namespace files

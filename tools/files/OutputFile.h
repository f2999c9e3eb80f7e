#pragma once
// A file the tools write, whole or not at all. The bytes go to an unnamed
// file in the target's folder (O_TMPFILE), linked in under the target's name
// only by commit, so that nothing is left however the process ends. Where
// the file system has no unnamed files, and for a file another program
// writes or reads by name (the video encoder), they go to a hidden file
// beside the target (".NAME.XXXXXX"), removed again on any failure, on
// Ctrl-C and, through a watcher process, even on SIGKILL. Either way the
// final rename cannot cross file systems, and a failure (a full disk, a
// file-size limit, a refused program) leaves the target as it was.
//
// A symbolic link is written through, to the file it names (created if
// missing, as a shell's '>' does), and is never replaced. A target that
// exists and is not a regular file (/dev/stdout, /dev/null, a pipe) cannot
// be renamed over: it is written in place and never removed. The target
// "-" is standard output, written in place as well (its messages say
// "standard output").

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace files {

class OutputFile {
public:
    enum class Naming {
        any,   // unnamed where the file system allows it
        named, // always under a name another program can open
    };

    OutputFile() = default;
    ~OutputFile(); // discards unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file. False, with error naming the target and the
    // system's reason, when the folder cannot take it or the path is empty.
    // A file that serves another output (a video's soundtrack, a frame in a
    // hidden folder) gives that output's name as shownAs: every message
    // then names it, the file the user knows, instead of the target.
    bool open(const std::string& target, std::string& error, Naming naming = Naming::any,
              const std::string& shownAs = {});

    // Appends bytes. False, with error naming the target and the system's
    // reason, when they could not be written (now or by an earlier write).
    bool write(const void* bytes, std::size_t count, std::string& error);
    // For formatted writes; commit reports their errors.
    std::FILE* stream() { return file_; }
    // Hands what was written so far to the file, for another program to
    // read under writtenPath(). False with error as write.
    bool flush(std::string& error);

    // Flushes, closes and puts the file in the target's place. False, with
    // error, when any write failed; then nothing is left behind.
    bool commit(std::string& error);
    // Removes what was written (in place: leaves the target alone).
    void discard();

    const std::string& target() const { return target_; }
    // True for the target "-".
    bool toStandardOutput() const { return target_ == standardOutputName; }
    static constexpr std::string_view standardOutputName = "-";
    // Where the bytes go until commit, for a program that writes or reads
    // the file itself under that name: open with Naming::named.
    const std::string& writtenPath() const { return written_; }

private:
    bool fail(const char* what, int error, std::string& message);
    bool linkUnnamed(std::string& error);
    // Takes the temporary file's descriptor over, with the mode the target gets.
    bool adopt(int fd, unsigned mode, std::string& error);

    std::string target_;
    std::string shown_; // the name messages give; empty: the target's
    std::string written_;
    std::string renameTo_; // the file the target names, through links
    std::FILE* file_ = nullptr;
    bool inPlace_ = false;
    bool unnamed_ = false;
    int slot_ = -1;       // in the table of temporaries removed when the process dies
    int outputSlot_ = -1; // in the table of outputs a fatal signal names
};

// The file a path names for writing: through symbolic links (a missing end
// of the chain is where the file will be made), in absolute form, so that
// two spellings of one file compare equal. Empty when the links loop.
std::string writtenFileOf(const std::string& path);

// The files of one command, checked before any work: no output path empty,
// no two outputs naming the same file (a device such as /dev/null may take
// several), no output naming an input (by device and inode, through links;
// "-" as an input is whatever standard input reads), and no file inside a
// folder output, which is written whole. False, with error naming the
// options, otherwise.
struct NamedOutput {
    std::string_view option; // as the user wrote it: "-o", "--timeline"; for an input, what it is: "the input"
    const char* path;        // null when the option was not given
    bool folder = false;     // a folder written whole (--stems, a capture's frames)
};
bool checkOutputs(std::initializer_list<NamedOutput> outputs, std::string& error);
bool checkOutputs(std::span<const NamedOutput> outputs, std::span<const NamedOutput> inputs, std::string& error);

// False, with error saying so, when path names a terminal ("-" on one,
// /dev/stdout, /dev/tty, /dev/pts/N): bytes meant for a file or a pipe
// would only garble it.
bool refuseTerminal(std::string_view option, const char* path, std::string& error);

} // namespace files

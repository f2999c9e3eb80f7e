#pragma once
// A file the tools write, whole or not at all. The bytes go to a temporary
// file beside the target (".NAME.XXXXXX" in the same folder, so the final
// rename cannot cross file systems) and are renamed over the target only by
// commit. A failure on the
// way (a full disk, a file-size limit, a refused program, Ctrl-C) removes the
// temporary file and leaves the target as it was.
//
// A target that exists and is not a regular file (/dev/stdout, /dev/null,
// a pipe) cannot be renamed over; it is written in place and never removed.

#include <cstddef>
#include <cstdio>
#include <string>

namespace dunes {

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile(); // discards unless committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Creates the temporary file. False, with error naming the target and the
    // system's reason, when the folder cannot take it.
    bool open(const std::string& target, std::string& error);

    // Appends bytes. False, with error naming the target and the system's
    // reason, when they could not be written (now or by an earlier write).
    bool write(const void* bytes, std::size_t count, std::string& error);
    // For formatted writes; commit reports their errors.
    std::FILE* stream() { return file_; }
    // Hands what was written so far to the file, for another program to
    // read under writtenPath(). False with error as write.
    bool flush(std::string& error);

    // Flushes, closes and renames over the target. False, with error, when
    // any write failed; then nothing is left behind.
    bool commit(std::string& error);
    // Removes what was written (in place: leaves the target alone).
    void discard();

    const std::string& target() const { return target_; }
    // Where the bytes go until commit: for a program that writes the file
    // itself under that name (the video encoder).
    const std::string& writtenPath() const { return written_; }

private:
    bool fail(const char* what, int error, std::string& message);

    std::string target_;
    std::string written_;
    std::string renameTo_; // the target, through a symbolic link
    std::FILE* file_ = nullptr;
    bool inPlace_ = false;
    int slot_ = -1; // in the table of temporaries removed on a fatal signal
};

} // namespace dunes

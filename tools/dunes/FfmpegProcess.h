#pragma once
// ffmpeg (or ffprobe) as a child process: started with its arguments, fed
// raw frames through a pipe on its standard input where it reads them, and
// waited for. Its messages go to an anonymous file, so that when it fails
// its last lines can be told; its standard output, when asked for, to
// another, read back at the end.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace dunes {

// The full path of program in PATH, or empty.
std::string findInPath(const char* program);

class FfmpegProcess {
public:
    enum class Input { pipe, none };
    // Where the child's standard output goes: kept for output(), or this
    // process's own (a video written to "pipe:1").
    enum class Output { kept, shared };

    FfmpegProcess() = default;
    ~FfmpegProcess(); // waits for a process still running, after closing its pipe
    FfmpegProcess(const FfmpegProcess&) = delete;
    FfmpegProcess& operator=(const FfmpegProcess&) = delete;

    // Starts args[0] with args. Input::pipe gives it a pipe for write on its
    // standard input; Input::none gives it /dev/null. Should this process
    // die, even by SIGKILL, the child dies with it. False with a reason.
    bool start(const std::vector<std::string>& args, Input input, std::string& error, Output output = Output::kept);

    // Writes count bytes into the pipe; false when the child has closed it
    // (finish then tells why).
    bool write(const std::uint8_t* bytes, std::size_t count);

    // Closes the pipe and waits. True when the child succeeded; else error
    // says how it ended and what it said last. Warnings of a good run go on
    // to standard error, or into warnings where given.
    bool finish(std::string& error, std::string* warnings = nullptr);

    // In what the child says, path (a hidden file it writes or reads) is
    // called name (the user's file it serves).
    void nameInMessages(const std::string& path, const std::string& name);

    // What the child wrote on its standard output (after finish).
    const std::string& output() const { return output_; }

private:
    std::string lastLines(int count);

    pid_t pid_ = 0;
    int pipe_ = -1;
    std::FILE* messages_ = nullptr;
    std::FILE* stdout_ = nullptr;
    std::string program_;
    std::string output_;
    std::vector<std::pair<std::string, std::string>> names_; // hidden path, the user's name
};

// Runs args to the end without input; true when it succeeded, its standard
// output in output. False with a reason. Warnings of a good run go to
// standard error, or into warnings where given.
bool runToEnd(const std::vector<std::string>& args, std::string& output, std::string& error,
              FfmpegProcess::Output where = FfmpegProcess::Output::kept, std::string* warnings = nullptr);

} // namespace dunes

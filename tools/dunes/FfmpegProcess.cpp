/*
 * Runs an external program as a child process and collects what it says. start forks it with
 * standard input from a pipe or /dev/null, standard error into a temporary file, and standard
 * output optionally into another. write feeds the pipe; finish closes it, waits for the child,
 * reads its output, and turns the last lines of its messages into an error or warnings. Calls go
 * start, any writes, then finish; the destructor finishes a child still running, and runToEnd does
 * all three for a program without input.
 */
#include "tools/dunes/FfmpegProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace dunes {

std::string findInPath(const char* program)
{
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return {};
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // An empty PATH entry stands for the current directory.
        const std::string candidate = std::string(dir.empty() ? "." : dir) + "/" + program;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    return {};
}

FfmpegProcess::~FfmpegProcess()
{
    std::string ignored;
    if (pid_ > 0)
        finish(ignored);
    if (messages_ != nullptr)
        std::fclose(messages_);
    if (stdout_ != nullptr)
        std::fclose(stdout_);
}

bool FfmpegProcess::start(const std::vector<std::string>& args, Input input, std::string& error, Output output)
{
    // A child that quits early must not take this process with it: the
    // write then fails with EPIPE and the failure is reported.
    ::signal(SIGPIPE, SIG_IGN);
    // Only the base name of args[0] is kept, to name the program in messages.
    program_ = args.empty() ? std::string() : args.front();
    const std::size_t slash = program_.rfind('/');
    if (slash != std::string::npos)
        program_.erase(0, slash + 1);
    messages_ = std::tmpfile();
    stdout_ = std::tmpfile();
    int fds[2] = {-1, -1};
    if (messages_ == nullptr || stdout_ == nullptr ||
        (input == Input::pipe ? ::pipe2(fds, O_CLOEXEC) : (fds[0] = ::open("/dev/null", O_RDONLY | O_CLOEXEC))) < 0) {
        error = "no pipe to " + program_ + ": " + std::strerror(errno);
        return false;
    }
    // argv needs writable char pointers, hence a copy of the arguments.
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (std::string& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Started by hand rather than by posix_spawn, for the one call the child
    // makes before it becomes the program: should this process die, even by
    // SIGKILL, the child dies with it instead of encoding on.
    const int messages = ::fileno(messages_);
    const int out = ::fileno(stdout_);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Checked after prctl: had the parent already died before that call, the signal would
        // never come.
        if (::getppid() != parent)
            ::_exit(127);
        if (::dup2(fds[0], STDIN_FILENO) < 0 || ::dup2(messages, STDERR_FILENO) < 0 ||
            (output == Output::kept && ::dup2(out, STDOUT_FILENO) < 0))
            ::_exit(127);
        // execve below searches no PATH, so args.front() must already be a path, such as
        // findInPath returns. Exit status 127 marks a child that could not become the program.
        if (fds[1] >= 0)
            ::close(fds[1]);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    // errno is saved before close can change it.
    const int spawned = pid < 0 ? errno : 0;
    ::close(fds[0]);
    if (spawned != 0) {
        if (fds[1] >= 0)
            ::close(fds[1]);
        pid_ = 0;
        error = "could not start " + program_ + ": " + std::string(std::strerror(spawned));
        return false;
    }
    pid_ = pid;
    // The parent keeps only the write end, which is -1 when the input is /dev/null.
    pipe_ = fds[1];
    return true;
}

bool FfmpegProcess::write(const std::uint8_t* bytes, std::size_t count)
{
    while (count > 0) {
        const ssize_t n = ::write(pipe_, bytes, count);
        // Interrupted writes are retried, and partial ones continue from where they stopped. Once
        // the child has quit, the write fails with EPIPE.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        count -= std::size_t(n);
    }
    return true;
}

bool FfmpegProcess::finish(std::string& error, std::string* warnings)
{
    // Closing the pipe first gives the child end of input; waiting with it still open would hang
    // on a child that reads to the end.
    if (pipe_ >= 0)
        ::close(pipe_);
    pipe_ = -1;
    if (pid_ <= 0)
        return false;
    int status = 0;
    pid_t waited = 0;
    while ((waited = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    // pid_ is cleared so a later finish, or the destructor, does not wait again.
    pid_ = 0;
    if (stdout_ != nullptr) {
        std::rewind(stdout_);
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdout_)) > 0)
            output_.append(buffer, n);
    }
    std::string said = lastLines(5);
    // Each path in the messages is replaced by its name. The search resumes after the inserted
    // name, so a name that contains its path is not replaced again.
    for (const auto& [path, name] : names_)
        for (std::size_t at = said.find(path); !path.empty() && at != std::string::npos;
             at = said.find(path, at + name.size()))
            said.replace(at, path.size(), name);
    if (waited > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        if (warnings != nullptr)
            *warnings = said;
        else if (!said.empty()) // warnings of a good run still reach the user
            std::fprintf(stderr, "%s", said.c_str());
        return true;
    }
    if (waited > 0 && WIFSIGNALED(status))
        error = program_ + " failed: killed by signal " + std::to_string(WTERMSIG(status));
    else if (waited > 0)
        error = program_ + " failed with exit status " + std::to_string(WEXITSTATUS(status));
    else
        error = program_ + " failed: its end could not be seen";
    error += said.empty() ? " and said nothing" : "; it said:\n" + said;
    while (!error.empty() && error.back() == '\n')
        error.pop_back();
    return false;
}

void FfmpegProcess::nameInMessages(const std::string& path, const std::string& name)
{
    names_.emplace_back(path, name);
}

std::string FfmpegProcess::lastLines(int count)
{
    if (messages_ == nullptr)
        return {};
    std::string text;
    std::rewind(messages_);
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, messages_)) > 0) {
        text.append(buffer, n);
        // Only the tail is kept: past 64 KiB the text is cut to its last 16 KiB, which bounds
        // memory for a program that says a lot.
        if (text.size() > 65536) // the tail is what matters
            text.erase(0, text.size() - 16384);
    }
    if (text.empty())
        return text;
    if (text.back() != '\n')
        text.push_back('\n');
    std::size_t start = text.size() - 1; // at the newline that ends the last line
    // Walks back over count newlines. For three lines a, b, c and count 2, start moves from 5 to 3
    // to 1, giving the lines b and c. With fewer lines than count, rfind gives npos and the whole
    // text is returned.
    for (int lines = 0; lines < count && start != std::string::npos && start > 0; ++lines)
        start = text.rfind('\n', start - 1);
    return start == std::string::npos ? text : text.substr(start + 1);
}

bool runToEnd(const std::vector<std::string>& args, std::string& output, std::string& error,
              FfmpegProcess::Output where, std::string* warnings)
{
    FfmpegProcess process;
    if (!process.start(args, FfmpegProcess::Input::none, error, where) || !process.finish(error, warnings))
        return false;
    // output is written only when the program ran and exited with status 0.
    output = process.output();
    return true;
}

} // namespace dunes

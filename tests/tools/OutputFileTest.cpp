#include "dunes/OutputFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace dunes;

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder per test; everything a test leaves is visible in it.
class OutputFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "outputfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    std::string contents(const std::string& name) const
    {
        std::ifstream in(folder + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void put(const std::string& name, const std::string& text, mode_t mode)
    {
        std::ofstream(folder + name, std::ios::binary) << text;
        ::chmod((folder + name).c_str(), mode);
    }

    std::string folder;
};

} // namespace

TEST_F(OutputFileTest, AppearsWholeUnderItsNameOnlyAtCommit)
{
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder + "song.wav", error)) << error;
    ASSERT_TRUE(file.write("RIFF", 4, error)) << error;
    std::fputs(" and more", file.stream());
    // Until the commit the bytes sit in one hidden file beside the target.
    ASSERT_EQ(names().size(), 1u);
    EXPECT_EQ(names()[0].rfind(".song.wav.", 0), 0u) << names()[0];
    EXPECT_EQ(folder + names()[0], file.writtenPath());

    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(names(), std::vector<std::string>{"song.wav"});
    EXPECT_EQ(contents("song.wav"), "RIFF and more");
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat((folder + "song.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(OutputFileTest, AFailureLeavesTheTargetAsItWasAndNothingBeside)
{
    put("frame.png", "the old picture", 0640);
    {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(folder + "frame.png", error)) << error;
        ASSERT_TRUE(file.write("half a new", 10, error));
    } // abandoned: the render failed
    EXPECT_EQ(names(), std::vector<std::string>{"frame.png"});
    EXPECT_EQ(contents("frame.png"), "the old picture");

    // Replaced, it keeps the mode it had.
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder + "frame.png", error));
    ASSERT_TRUE(file.write("new", 3, error));
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(contents("frame.png"), "new");
    struct stat info {};
    ASSERT_EQ(::stat((folder + "frame.png").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(OutputFileTest, AFileSizeLimitIsAnErrorThatNamesTheFileAndLeavesNothing)
{
    put("long.wav", "kept", 0644);
    rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder + "long.wav", error)) << error;
    rlimit small = before;
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<char> bytes(50000, 'x');
    const bool written = file.write(bytes.data(), bytes.size(), error) && file.commit(error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write '" + folder + "long.wav': File too large");
    EXPECT_EQ(names(), std::vector<std::string>{"long.wav"});
    EXPECT_EQ(contents("long.wav"), "kept");
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlaceAndNeverReplaced)
{
    struct Case {
        const char* device;
        bool fits;
        const char* error;
    };
    const Case cases[] = {
        {"/dev/full", false, "cannot write '/dev/full': No space left on device"},
        {"/dev/null", true, ""},
    };
    for (const Case& c : cases) {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(c.device, error)) << error;
        EXPECT_EQ(file.writtenPath(), c.device);
        const std::vector<char> bytes(100000, 'x');
        EXPECT_EQ(file.write(bytes.data(), bytes.size(), error) && file.commit(error), c.fits) << c.device;
        EXPECT_EQ(error, c.error);
        struct stat info {};
        ASSERT_EQ(::stat(c.device, &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode)) << c.device << " was replaced";
    }
}

// "-" is standard output, written in place: a pipe or a terminal cannot be
// renamed over, and a file the shell opened keeps its inode. Its errors say
// "standard output"; a second output there is refused before any work.
TEST_F(OutputFileTest, DashIsStandardOutputWrittenInPlace)
{
    struct Case {
        const char* standardOutput; // what fd 1 is during the write
        bool fits;
        const char* error;
    };
    const std::string captured = folder + "captured";
    const Case cases[] = {
        {captured.c_str(), true, ""},
        {"/dev/full", false, "cannot write standard output: No space left on device"},
    };
    for (const Case& c : cases) {
        std::fflush(stdout);
        const int saved = ::dup(STDOUT_FILENO);
        const int redirected = ::open(c.standardOutput, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(redirected, 0) << c.standardOutput;
        ::dup2(redirected, STDOUT_FILENO);
        ::close(redirected);
        OutputFile file;
        std::string error;
        const bool opened = file.open("-", error);
        const std::vector<char> bytes(100000, 'x');
        const bool written = opened && file.write(bytes.data(), bytes.size(), error) && file.commit(error);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        ASSERT_TRUE(opened) << error;
        EXPECT_EQ(written, c.fits) << c.standardOutput;
        EXPECT_EQ(error, c.error);
    }
    EXPECT_EQ(contents("captured"), std::string(100000, 'x'));
    EXPECT_EQ(names(), std::vector<std::string>{"captured"}) << "nothing named '-' is made";

    std::string error;
    EXPECT_TRUE(checkOutputs({{"-o", "-"}, {"--timeline", "t.csv"}}, error)) << error;
    EXPECT_FALSE(checkOutputs({{"-o", "-"}, {"--timeline", "-"}}, error));
    EXPECT_EQ(error, "-o and --timeline both name standard output ('-'): one of them at most can write there");
}

TEST_F(OutputFileTest, WritesThroughASymbolicLink)
{
    put("real.csv", "old", 0644);
    fs::create_symlink(folder + "real.csv", folder + "link.csv");
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder + "link.csv", error)) << error;
    ASSERT_TRUE(file.write("new", 3, error));
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_TRUE(fs::is_symlink(folder + "link.csv"));
    EXPECT_EQ(contents("real.csv"), "new");
}

TEST_F(OutputFileTest, RefusesWhatCannotBeCreatedWithTheReason)
{
    fs::create_directory(folder + "sub");
    struct Case {
        std::string target;
        std::string error;
    };
    const Case cases[] = {
        {"/nonexistent-folder/x.png", "cannot open '/nonexistent-folder/x.png' for writing: No such file or directory"},
        {"/proc/t.csv", "cannot open '/proc/t.csv' for writing: "},
        {folder + "sub", "cannot write '" + folder + "sub': Is a directory"},
    };
    for (const Case& c : cases) {
        OutputFile file;
        std::string error;
        EXPECT_FALSE(file.open(c.target, error)) << c.target;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    EXPECT_EQ(names(), std::vector<std::string>{"sub"});
}

// Ctrl-C in a long render: the process dies of it, as it should, but takes
// its temporary file with it.
TEST_F(OutputFileTest, AnInterruptRemovesTheTemporaryFile)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        OutputFile file;
        std::string error;
        if (!file.open(folder + "song.wav", error) || !file.write("RIFF", 4, error) || !file.flush(error))
            ::_exit(3);
        ::raise(SIGINT);
        ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(names().empty());
}

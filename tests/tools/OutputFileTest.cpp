/*
 * Checks that outputs appear only whole. OutputFile writes to a hidden or unlisted file beside its
 * target and puts it in place at commit, writing devices, standard output and link targets in
 * place instead; one dropped without commit takes its work with it, even when a signal ends the
 * process. OutputFolder builds a hidden folder that replaces or merges into the named one at
 * commit, refusing a folder that holds names its predicate does not own. checkOutputs refuses
 * outputs that name one file twice, name an input, or lie inside a folder output.
 */
#include "tools/files/OutputFile.h"
#include "tools/files/OutputFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace files;

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder per test; everything a test leaves is visible in it.
class OutputFileTest : public ::testing::Test {
protected:
    // mkdtemp replaces the X's with a unique suffix and creates the folder, so no two tests or
    // runs share one.
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "outputfile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern + "/";
    }
    // Removes the folder with whatever a failed test left in it.
    void TearDown() override { fs::remove_all(folder); }

    // Sorted, so a listing compares as a plain vector whatever order the directory yields.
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
    // chmod after writing sets the exact mode, which the umask would otherwise trim at creation.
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
    // Unnamed until the commit: nothing at all shows in the folder. Named
    // for another program to open: one hidden file beside the target.
    for (const OutputFile::Naming naming : {OutputFile::Naming::any, OutputFile::Naming::named}) {
        // Both namings run in turn in the same folder, which is why each pass removes song.wav at
        // its end.
        const bool named = naming == OutputFile::Naming::named;
        SCOPED_TRACE(named ? "named" : "unnamed");
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(folder + "song.wav", error, naming)) << error;
        ASSERT_TRUE(file.write("RIFF", 4, error)) << error;
        // The stdio stream and write append to the same file; flush pushes buffered bytes out
        // before the folder is listed and the file read.
        std::fputs(" and more", file.stream());
        ASSERT_TRUE(file.flush(error)) << error;
        ASSERT_EQ(names().size(), named ? 1u : 0u);
        if (named) {
            // The hidden name is "." plus the target's name plus "." and a suffix, so it starts
            // with ".song.wav.".
            EXPECT_EQ(names()[0].rfind(".song.wav.", 0), 0u) << names()[0];
            EXPECT_EQ(folder + names()[0], file.writtenPath());
        }
        // writtenPath reads the bytes back even in the unnamed case, where nothing is listed in
        // the folder.
        std::ifstream whileWritten(file.writtenPath(), std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(whileWritten), {}), "RIFF and more");

        ASSERT_TRUE(file.commit(error)) << error;
        EXPECT_EQ(names(), std::vector<std::string>{"song.wav"});
        EXPECT_EQ(contents("song.wav"), "RIFF and more");
        // The umask can only be read by setting it, so it is set to 0 and put straight back.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        struct stat info {};
        ASSERT_EQ(::stat((folder + "song.wav").c_str(), &info), 0);
        // A new file gets 0666 less the umask: with umask 022, 0644.
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
        fs::remove(folder + "song.wav");
    }
}

TEST_F(OutputFileTest, AFailureLeavesTheTargetAsItWasAndNothingBeside)
{
    // 0640 is not a usual default, so keeping it is visible after the replacement.
    put("frame.png", "the old picture", 0640);
    {
        OutputFile file;
        std::string error;
        ASSERT_TRUE(file.open(folder + "frame.png", error)) << error;
        ASSERT_TRUE(file.write("half a new", 10, error));
    } // abandoned: the render failed
    // Leaving scope without commit removed the partial file: only the old one is listed,
    // unchanged.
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
    // The replacement takes the mode of the file it replaced, not one from the umask.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(OutputFileTest, AFileSizeLimitIsAnErrorThatNamesTheFileAndLeavesNothing)
{
    put("long.wav", "kept", 0644);
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    OutputFile file;
    std::string error;
    ASSERT_TRUE(file.open(folder + "long.wav", error)) << error;
    rlimit small = before;
    // Only the soft limit drops, to 1000 bytes, so it can be raised back afterwards.
    small.rlim_cur = 1000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const std::vector<char> bytes(50000, 'x');
    // The failure may show at write or at commit, as bytes can stay buffered until then; the limit
    // is restored before any expectation so the rest of the run can write.
    const bool written = file.write(bytes.data(), bytes.size(), error) && file.commit(error);
    ::setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write '" + folder + "long.wav': File too large");
    EXPECT_EQ(names(), std::vector<std::string>{"long.wav"});
    // The kept file is untouched and no partial file remains beside it.
    EXPECT_EQ(contents("long.wav"), "kept");
}

TEST_F(OutputFileTest, DevicesAreWrittenInPlaceAndNeverReplaced)
{
    struct Case {
        const char* device;
        bool fits;
        const char* error;
    };
    // /dev/full opens but fails every write with ENOSPC, /dev/null takes everything; for both,
    // writtenPath is the device path itself.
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
        // The device is still a character device after commit, so nothing was renamed over it.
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
        // Pending stdout output is flushed first so it reaches the real standard output, not the
        // capture.
        std::fflush(stdout);
        // Descriptor 1 is saved, pointed at the case's file, and restored right after the write,
        // before any assertion could return early.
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
    // Only the first case wrote to the captured file, so it holds exactly the 100000 bytes of 'x'.
    EXPECT_EQ(contents("captured"), std::string(100000, 'x'));
    EXPECT_EQ(names(), std::vector<std::string>{"captured"}) << "nothing named '-' is made";

    std::string error;
    EXPECT_TRUE(checkOutputs({{"-o", "-"}, {"--timeline", "t.csv"}}, error)) << error;
    // Two options naming "-" are refused before any work, with a message naming both.
    EXPECT_FALSE(checkOutputs({{"-o", "-"}, {"--timeline", "-"}}, error));
    EXPECT_EQ(error, "-o and --timeline both name standard output ('-'): one of them at most can write there");
}

// As a shell's '>' does: through the link to the file it names, made if
// missing; the link itself is never replaced, nor is a device or a link into
// /proc that names nothing (/dev/stdout with standard output closed).
TEST_F(OutputFileTest, WritesThroughSymbolicLinksAndNeverReplacesThem)
{
    struct Case {
        const char* what;
        std::string link;   // in the folder, pointing at target
        std::string target; // relative to the link's folder, or absolute
        std::string writes; // the file that gets the bytes; empty: refused
        std::string error;  // the start of the refusal
    };
    // "a chain" runs first.wav to second.wav to real.csv, second.wav being made before the loop.
    // The descriptor link and the self-loop must be refused at open, on both namings, with the
    // link's path as given.
    const Case cases[] = {
        {"to a file", "link.csv", "real.csv", "real.csv", ""},
        {"dangling", "l.wav", "nowhere.wav", "nowhere.wav", ""},
        {"dangling, into a folder", "deep.wav", "sub/inner.wav", "sub/inner.wav", ""},
        {"a chain", "first.wav", "second.wav", "real.csv", ""},
        {"to a closed descriptor", "stdout.wav", "/proc/self/fd/987", "", "cannot open '"},
        {"a loop", "loop.wav", "loop.wav", "", "cannot open '"},
    };
    put("real.csv", "old", 0644);
    fs::create_directory(folder + "sub");
    fs::create_symlink("real.csv", folder + "second.wav");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_symlink(c.target, folder + c.link);
        // Each case runs twice through the same link, once per naming.
        for (const OutputFile::Naming naming : {OutputFile::Naming::any, OutputFile::Naming::named}) {
            OutputFile file;
            std::string error;
            const bool opened = file.open(folder + c.link, error, naming);
            ASSERT_EQ(opened, !c.writes.empty()) << error;
            if (opened) {
                ASSERT_TRUE(file.write("new", 3, error));
                ASSERT_TRUE(file.commit(error)) << error;
                EXPECT_EQ(contents(c.writes), "new");
                // The written file is removed, and real.csv put back as "old", so the next pass
                // starts alike.
                fs::remove(folder + c.writes);
                if (c.writes == "real.csv")
                    put("real.csv", "old", 0644);
            } else {
                // A refusal begins with "cannot open '" and the link's own path.
                EXPECT_EQ(error.rfind(c.error + folder + c.link, 0), 0u) << error;
            }
            EXPECT_TRUE(fs::is_symlink(folder + c.link));
            // The link still exists and still names its original target.
            EXPECT_EQ(fs::read_symlink(folder + c.link), c.target);
        }
    }
    // No hidden working file survived any case.
    for (const std::string& name : names())
        EXPECT_NE(name[0], '.') << name << " left behind";
}

TEST_F(OutputFileTest, OutputsOfOneCommandMustNameDistinctFiles)
{
    put("a.wav", "", 0644);
    fs::create_symlink("a.wav", folder + "alias.wav");
    const std::string a = folder + "a.wav";
    const std::string sameA = folder + "./a.wav";
    const std::string alias = folder + "alias.wav";
    const std::string b = folder + "b.csv";
    struct Case {
        const char* o;
        const char* timeline;
        const char* xm;
        std::string error; // empty: accepted
    };
    // A null path means the option was not given; "/dev/null" may be named by all three; an empty
    // path is refused by option name. "./a.wav" and the link alias.wav both reach a.wav, and the
    // error quotes the later option's path as that option spelled it.
    const Case cases[] = {
        {a.c_str(), b.c_str(), nullptr, ""},
        {a.c_str(), nullptr, nullptr, ""},
        {"/dev/null", "/dev/null", "/dev/null", ""},
        {"", nullptr, nullptr, "-o names no file: the path is empty"},
        {a.c_str(), nullptr, "", "--export-xm names no file: the path is empty"},
        {a.c_str(), a.c_str(), nullptr,
         "--timeline names the same file as -o ('" + a + "'): each output needs its own"},
        {a.c_str(), nullptr, sameA.c_str(), "--export-xm names the same file as -o ('" + sameA + "')"},
        {alias.c_str(), b.c_str(), a.c_str(), "--export-xm names the same file as -o ('" + a + "')"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(checkOutputs({{"-o", c.o}, {"--timeline", c.timeline}, {"--export-xm", c.xm}}, error),
                  c.error.empty())
            << error;
        // rfind at 0 checks that error starts with the expected text; an empty expectation always
        // matches.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
}

// An output never names an input, by any spelling or link, nor a file in a
// folder output (which is replaced whole); files not yet made compare by path.
TEST_F(OutputFileTest, NoOutputIsAnInputOrInsideAFolderOutput)
{
    put("in.xm", "module", 0644);
    fs::create_symlink("in.xm", folder + "link.xm");
    ASSERT_EQ(::link((folder + "in.xm").c_str(), (folder + "hard.xm").c_str()), 0);
    fs::create_directory(folder + "st");
    const std::string in = folder + "in.xm", link = folder + "link.xm", hard = folder + "hard.xm";
    const std::string st = folder + "st/", stNoSlash = folder + "st", inSt = folder + "st/channel01.wav";
    const std::string newSt = folder + "new/", inNewSt = folder + "new/./x.wav", out = folder + "out.wav";
    const std::string moduleInSt = folder + "st/x.xm";
    struct Case {
        const char* o;
        const char* stems;
        const char* input;
        std::string error; // empty: accepted
    };
    // The hard link hard.xm and the symbolic link link.xm both reach in.xm; "-" and /dev/null may
    // be both input and output. A folder output is reported with its trailing slash whether given
    // with one or not, and a folder not yet made is matched by path, "new/./x.wav" inside "new/".
    // An input inside the --stems folder is refused as well.
    const Case cases[] = {
        {out.c_str(), st.c_str(), in.c_str(), ""},
        {"-", nullptr, "-", ""},
        {"/dev/null", nullptr, "/dev/null", ""},
        {in.c_str(), nullptr, in.c_str(), "-o would overwrite the input '" + in + "': name another file"},
        {link.c_str(), nullptr, in.c_str(), "-o would overwrite the input '" + in + "'"},
        {hard.c_str(), nullptr, link.c_str(), "-o would overwrite the input '" + link + "'"},
        {inSt.c_str(), st.c_str(), nullptr,
         "-o ('" + inSt + "') is inside the --stems folder '" + st +
             "', which is written whole: name a file outside it"},
        {inSt.c_str(), stNoSlash.c_str(), nullptr, "-o ('" + inSt + "') is inside the --stems folder '" + st + "'"},
        {inNewSt.c_str(), newSt.c_str(), nullptr,
         "-o ('" + inNewSt + "') is inside the --stems folder '" + newSt + "'"},
        {out.c_str(), stNoSlash.c_str(), moduleInSt.c_str(), "the input '" + moduleInSt + "' is inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.o) + " from " + (c.input ? c.input : "nothing"));
        std::string error;
        // The true marks --stems as a folder output, whose insides no other path may name.
        const NamedOutput outputs[] = {{"-o", c.o}, {"--stems", c.stems, true}};
        const NamedOutput inputs[] = {{"the input", c.input}};
        EXPECT_EQ(checkOutputs(outputs, inputs, error), c.error.empty()) << error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }

    // Standard input is the file it reads.
    const int saved = ::dup(STDIN_FILENO);
    // Standard input is pointed at in.xm, so an input of "-" stands for that file; link.xm
    // reaching it is then refused with a message about standard input.
    const int module = ::open(in.c_str(), O_RDONLY);
    ASSERT_GE(module, 0);
    ::dup2(module, STDIN_FILENO);
    ::close(module);
    std::string error;
    const NamedOutput outputs[] = {{"-o", link.c_str()}};
    const NamedOutput inputs[] = {{"the input", "-"}};
    const bool accepted = checkOutputs(outputs, inputs, error);
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    EXPECT_FALSE(accepted);
    EXPECT_EQ(error, "-o would overwrite the file standard input reads: name another file");
}

TEST_F(OutputFileTest, RefusesWhatCannotBeCreatedWithTheReason)
{
    fs::create_directory(folder + "sub");
    struct Case {
        std::string target;
        std::string error;
    };
    // The /proc case fixes only the start of the message, the reason being the system's; a folder
    // as target is refused by "cannot write" rather than "cannot open".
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
    // Only the folder the test made remains; no refusal left a file.
    EXPECT_EQ(names(), std::vector<std::string>{"sub"});
}

// However a long render ends (Ctrl-C, a kill, SIGKILL that no handler sees),
// the process dies of it as it should, and what it was writing goes too: a
// hidden file, a hidden folder of frames, an unnamed file.
TEST_F(OutputFileTest, NothingIsLeftBehindWhateverSignalEndsTheWriter)
{
    // Each signal gets its own writer process. SIGINT and SIGTERM can be caught, SIGKILL cannot;
    // every time the child must die of that very signal and leave nothing.
    for (const int signal : {SIGINT, SIGTERM, SIGKILL}) {
        SCOPED_TRACE(::strsignal(signal));
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child makes one output of each kind: an unnamed file, a named one flushed so it
            // shows, and a frame committed inside a hidden folder.
            OutputFile unnamed, named, frame;
            OutputFolder frames;
            std::string error;
            // The child leaves only through _exit, so no exit handlers or destructors copied from
            // the test process run; code 3 means setup failed, and the parent then sees no ready
            // byte.
            if (!unnamed.open(folder + "song.wav", error) || !unnamed.write("RIFF", 4, error) ||
                !named.open(folder + "video.mp4", error, OutputFile::Naming::named) || !named.write("ftyp", 4, error) ||
                !named.flush(error) || !frames.open(folder + "frames/", nullptr, error) ||
                !frame.open(frames.pathOf("frame_000000.png"), error) || !frame.write("PNG", 3, error) ||
                !frame.commit(error))
                ::_exit(3);
            // One byte on the pipe says every output exists; pause then waits for the signal, and
            // exit 4 would mean the child outlived it.
            if (::write(ready[1], "!", 1) != 1)
                ::_exit(5);
            ::pause();
            ::_exit(4);
        }
        ::close(ready[1]);
        char byte = 0;
        // With the parent's write end closed, read returns 0 instead of blocking if the child died
        // before writing.
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the writer did not get going";
        ::close(ready[0]);
        // The named file and the hidden folder are listed, though the unnamed file is not.
        EXPECT_FALSE(names().empty()) << "the named file and the hidden folder show while written";
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The status must be death by a signal, and by this one, not a normal exit from a handler.
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        // After SIGKILL the watcher cleans up, a moment after the death.
        for (int wait = 0; wait < 200 && !names().empty(); ++wait)
            ::usleep(10000);
        // Cleanup can trail the death, so the listing is polled up to 200 times 10 ms, two
        // seconds, before it must be empty.
        EXPECT_EQ(names(), std::vector<std::string>{});
    }
}

// What the tests' folders own: frames, as a capture writes them.
bool ownedFrame(std::string_view name) { return name.starts_with("frame_"); }

TEST_F(OutputFileTest, AFolderTakesItsNameWholeAtCommit)
{
    std::string error;
    // Writes and commits one file at the path pathOf gives for a name in the folder.
    const auto write = [&](OutputFolder& frames, const std::string& name, const char* text) {
        OutputFile file;
        return file.open(frames.pathOf(name), error) && file.write(text, std::strlen(text), error) &&
               file.commit(error);
    };
    // umask 022 makes the new folder's mode predictable; the old mask is restored once that is
    // checked.
    const mode_t mask = ::umask(022);
    {
        OutputFolder frames;
        ASSERT_TRUE(frames.open(folder + "frames/", ownedFrame, error)) << error;
        ASSERT_TRUE(write(frames, "frame_000000.png", "first"));
        ASSERT_EQ(names().size(), 1u);
        // The working folder is hidden: "." plus the target's name plus "." and a suffix.
        EXPECT_EQ(names()[0].rfind(".frames.", 0), 0u) << names()[0];
    } // abandoned
    // Leaving scope without commit removed the hidden folder and the frame in it.
    EXPECT_EQ(names(), std::vector<std::string>{});

    OutputFolder frames;
    ASSERT_TRUE(frames.open(folder + "frames/", ownedFrame, error)) << error;
    ASSERT_TRUE(write(frames, "frame_000000.png", "first"));
    ASSERT_TRUE(write(frames, "frame_000001.png", "first"));
    ASSERT_TRUE(frames.commit(error)) << error;
    // The folder now shows under its own name, without the trailing slash.
    EXPECT_EQ(names(), std::vector<std::string>{"frames"});
    EXPECT_EQ(contents("frames/frame_000000.png"), "first");
    struct stat info {};
    ASSERT_EQ(::stat((folder + "frames").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "the mode mkdir gives under umask 022";
    ::umask(mask);

    // A second run replaces the first whole: no frame of the first stays,
    // and the folder keeps its mode.
    ::chmod((folder + "frames").c_str(), 0750);
    // The same OutputFolder opens again after a commit, and a name without the trailing slash
    // means the same folder.
    ASSERT_TRUE(frames.open(folder + "frames", ownedFrame, error)) << error;
    ASSERT_TRUE(write(frames, "frame_000000.png", "again"));
    ASSERT_TRUE(frames.commit(error)) << error;
    EXPECT_EQ(names(), std::vector<std::string>{"frames"});
    EXPECT_EQ(contents("frames/frame_000000.png"), "again");
    // Replace is the default: the new folder takes the old one's place whole, so the first run's
    // frame_000001 is gone, while the 0750 set just before stays.
    EXPECT_FALSE(fs::exists(folder + "frames/frame_000001.png")) << "a frame of the earlier run was kept";
    ASSERT_EQ(::stat((folder + "frames").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0750u);

    // Parts of one run merge: the new replace their namesakes only.
    ASSERT_TRUE(frames.open(folder + "frames/", ownedFrame, error, OutputFolder::Into::merge)) << error;
    // In merge only frame_000001 is written; frame_000000 comes through from the folder merged
    // into.
    ASSERT_TRUE(write(frames, "frame_000001.png", "part"));
    ASSERT_TRUE(frames.commit(error)) << error;
    EXPECT_EQ(contents("frames/frame_000000.png"), "again");
    EXPECT_EQ(contents("frames/frame_000001.png"), "part");

    // A folder holding anything else is refused either way, and kept.
    put("frames/notes.txt", "mine", 0644);
    for (const OutputFolder::Into into : {OutputFolder::Into::replace, OutputFolder::Into::merge}) {
        // A name the predicate does not own makes open fail in both modes, and the error lists it;
        // the folder and its file are left as they were.
        EXPECT_FALSE(frames.open(folder + "frames/", ownedFrame, error, into));
        EXPECT_EQ(error, folder + "frames/ holds files dunes did not write: notes.txt; name a new folder");
        // checkOwned with a null predicate also refuses the folder.
        EXPECT_TRUE(OutputFolder::checkOwned(folder + "frames", nullptr, error) == false);
    }
    EXPECT_EQ(names(), std::vector<std::string>{"frames"});
    EXPECT_EQ(contents("frames/notes.txt"), "mine");

    // One added while a run works is seen at commit: the run is given up.
    fs::remove(folder + "frames/notes.txt");
    ASSERT_TRUE(frames.open(folder + "frames/", ownedFrame, error)) << error;
    ASSERT_TRUE(write(frames, "frame_000000.png", "late"));
    fs::create_directory(folder + "frames/sub");
    put("frames/a.txt", "", 0644);
    put("frames/b.txt", "", 0644);
    put("frames/c.txt", "", 0644);
    // Entries added during the run are found at commit. Foreign, in sorted order, are a.txt,
    // b.txt, c.txt and the folder sub; the error names three and counts the fourth, and the
    // earlier frame stays.
    EXPECT_FALSE(frames.commit(error));
    EXPECT_EQ(error,
              folder + "frames/ holds files dunes did not write: a.txt, b.txt, c.txt and 1 more; name a new folder");
    EXPECT_EQ(contents("frames/frame_000000.png"), "again");
    EXPECT_EQ(names(), std::vector<std::string>{"frames"});

    put("plain", "", 0644);
    // A plain file where the folder should be makes open fail with the system's reason for not
    // creating a folder there.
    EXPECT_FALSE(frames.open(folder + "plain/", ownedFrame, error));
    EXPECT_EQ(error, "cannot create the folder '" + folder + "plain/': Not a directory");
}

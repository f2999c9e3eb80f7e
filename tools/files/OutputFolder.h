#pragma once
// A folder of files the tools write, whole or not at all: they go into a
// hidden folder beside it (".NAME.XXXXXX"), which takes the folder's name
// only by commit. A failure or a fatal signal, SIGKILL included, removes
// the hidden folder and leaves the target as it was.
//
// A folder is one run: one that exists is replaced as a whole at commit
// (swapped with the new one, then removed), so that no file of an earlier
// run stays beside the new ones. That is only done where the folder holds
// nothing but what the command itself writes (its owned names); a folder
// holding anything else is refused. Parts of one capture, written by
// several processes, merge into one folder instead: each new file replaces
// its namesake, in the order of their names, and the others stay. A new
// folder gets the mode mkdir would give it; a replaced one keeps its own.
//
// A folder no rename can swap (a mount point, or one whose parent cannot
// be written) is found at open and written in place: the run is built in
// a hidden folder inside it (".dunes-run.XXXXXX", which other runs pass
// over), and at commit its files take their names one by one and the
// earlier run's other files are removed. A failure before commit still
// leaves the folder as it was.

#include <string>
#include <string_view>
#include <vector>

namespace files {

// True for the names of the files a command writes into its folder.
using OwnedNames = bool (*)(std::string_view name);

class OutputFolder {
public:
    enum class Into {
        replace, // the folder holds this run alone
        merge,   // runs that are parts of one add to each other's files
    };

    OutputFolder() = default;
    ~OutputFolder(); // discards unless committed
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the hidden folder (and the folders above the target, if
    // missing). False, with error naming the target and the reason, also
    // when the target holds files not owned.
    bool open(const std::string& target, OwnedNames owned, std::string& error, Into into = Into::replace);
    // Where a file of that name is written until commit.
    std::string pathOf(const std::string& name) const { return hidden_ + "/" + name; }
    // The name the user knows that file by, for messages.
    std::string shownPathOf(const std::string& name) const { return shown_ + name; }
    bool commit(std::string& error);
    void discard();

    // False, with error ("run/ holds files dunes did not write: notes.txt;
    // name a new folder"), when target is a folder holding anything owned
    // does not name. A missing target, or one that is not a folder (which
    // open refuses with its own reason), passes.
    static bool checkOwned(const std::string& target, OwnedNames owned, std::string& error);

private:
    bool fail(const std::string& reason, std::string& error);
    bool replaceWhole(std::string& error);
    bool moveEach(const std::string& from, const std::string& to, std::string& error);
    bool commitInPlace(std::string& error);
    static std::vector<std::string> namesIn(const std::string& folder, std::string& error);

    std::string target_;   // as given
    std::string shown_;    // as given, with one final '/'
    std::string resolved_; // through links, without the final '/'
    std::string hidden_;
    OwnedNames owned_ = nullptr;
    Into into_ = Into::replace;
    bool inPlace_ = false; // written inside the target, which cannot be swapped
    int slot_ = -1;
    int outputSlot_ = -1; // in the table of outputs a fatal signal names
};

} // namespace files

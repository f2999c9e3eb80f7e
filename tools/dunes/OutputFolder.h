#pragma once
// A folder of files the tools write, whole or not at all: they go into a
// hidden folder beside it (".NAME.XXXXXX"), which takes the folder's name
// only by commit. A failure or a fatal signal, SIGKILL included, removes
// the hidden folder and leaves the target as it was. Into a folder that
// already holds files, commit moves the new files in, each replacing its
// namesake, and leaves the rest alone.

#include <string>

namespace dunes {

class OutputFolder {
public:
    OutputFolder() = default;
    ~OutputFolder(); // discards unless committed
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Makes the hidden folder (and the folders above the target, if
    // missing). False, with error naming the target and the reason.
    bool open(const std::string& target, std::string& error);
    // Where a file of that name is written until commit.
    std::string pathOf(const std::string& name) const { return hidden_ + "/" + name; }
    bool commit(std::string& error);
    void discard();

private:
    bool fail(const std::string& reason, std::string& error);

    std::string target_;   // as given
    std::string resolved_; // through links, without the final '/'
    std::string hidden_;
    int slot_ = -1;
};

} // namespace dunes

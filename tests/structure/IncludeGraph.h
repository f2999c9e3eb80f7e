#pragma once
// The include graph of the source tree, read from the quoted #include lines,
// and the two things it must never show: a folder including one it may not
// (an arrow back up the layering), and a file that reaches itself again
// through its includes (a loop).

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace structure {

struct Include {
    std::string target; // the file it resolved to, relative to the root ("scenes/toolkit/Sphere.h")
    int line;
};

struct SourceFile {
    std::string path; // relative to the root, with '/' separators
    std::vector<Include> includes;
};

// A top-level folder and the folders its files may include besides its own.
struct FolderRule {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;
};

// Every .h and .cpp below root/folder for each folder, with its quoted
// includes resolved against the including file's folder, then each of
// includeRoots (relative to root). An include that names no file of the
// tree is left out.
std::vector<SourceFile> readSourceTree(const std::filesystem::path& root, const std::vector<std::string_view>& folders,
                                       const std::vector<std::string_view>& includeRoots);

// One line per include that crosses into a folder its rule does not name:
// "app/Demo.cpp:4 includes scenes/Scene.h (app may include platform, glext)".
// Files of folders without a rule are not checked.
std::vector<std::string> findUpwardIncludes(const std::vector<SourceFile>& files, const std::vector<FolderRule>& rules);

// One line per loop the search meets, each once (at least one when there is
// any): "a.h -> b.h -> a.h".
std::vector<std::string> findIncludeLoops(const std::vector<SourceFile>& files);

} // namespace structure

#pragma once
// The include graph of the source tree, read from the quoted #include lines,
// and the two things it must never show: a folder including one it may not
// (an arrow back up the layering), and modules of a folder that include each
// other (a loop).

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
    // Lines of the #if, #ifdef, #ifndef and #elif directives that name a
    // platform (_WIN32, __EMSCRIPTEN__, __linux__ ...).
    std::vector<int> platformBranches = {};
};

// A top-level folder and the folders its files may include besides its own.
struct FolderRule {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;
};

// True when a line is an #if, #ifdef, #ifndef or #elif directive that names
// a platform's predefined macro ("#if defined(_WIN32)", "#ifdef __EMSCRIPTEN__").
bool isPlatformBranch(std::string_view line);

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

// One line per platform branch outside platform/ and the programs' entry
// points (main.cpp, *_main.cpp): "music/Player.cpp:29 branches on the
// platform (only platform/ may)". Elsewhere the platform is chosen by what
// platform/ links in, never by the preprocessor.
std::vector<std::string> findPlatformBranches(const std::vector<SourceFile>& files);

// The modules of one folder (a header and its source, "music/Effects") that
// reach each other through their includes, one line per such group, its
// modules in name order: "music/Effects <-> music/Sequencer". A loop makes
// its modules one in all but name. A source including its own header is no
// loop, and includes into other folders are left to findUpwardIncludes.
std::vector<std::string> findModuleLoops(const std::vector<SourceFile>& files);

} // namespace structure

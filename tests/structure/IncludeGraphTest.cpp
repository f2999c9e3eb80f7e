#include "IncludeGraph.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace structure;

namespace {

// The layering, from the bottom up: each folder and what it may include
// besides itself. The program's parts sit at the bottom, the application
// framework on the platform, the scenes on the framework and the parts they
// draw with, the assembled show on everything, the tools on the show.
const std::vector<FolderRule> layering = {
    {"platform", {}},
    {"glext", {}},
    {"data", {}},
    {"music", {"platform"}},
    {"texgen", {"glext"}},
    {"app", {"platform", "glext"}},
    {"scenes", {"app", "texgen", "glext", "data"}},
    {"show", {"platform", "glext", "data", "music", "texgen", "app", "scenes"}},
    {"tools", {"platform", "glext", "data", "music", "texgen", "app", "scenes", "show"}},
    // Install rules and documents for the Debian package; no code to include anything.
    {"package", {}},
};

// Where quoted includes are looked for after the including file's folder:
// the root for "folder/File.h", and tools/ for the dunes tool's own headers.
const std::vector<std::string_view> includeRoots = {"", "tools"};

std::vector<std::string_view> layeredFolders()
{
    std::vector<std::string_view> folders;
    for (const FolderRule& rule : layering)
        folders.push_back(rule.folder);
    return folders;
}

TEST(IncludeRules, AnIncludeBackUpOrSidewaysIsNamedWithItsLineAndTheRule)
{
    const std::vector<SourceFile> files = {
        {"app/Demo.cpp", {{"app/Demo.h", 1}, {"platform/Display.h", 3}, {"scenes/Scene1.h", 4}}},
        {"texgen/Texture.cpp", {{"glext/Registry.h", 2}, {"music/Player.h", 7}}},
        {"platform/Display.h", {}},
        {"tests/app/DemoTest.cpp", {{"show/OfflineShow.h", 1}}}, // no rule: not checked
    };
    const std::vector<FolderRule> rules = {{"platform", {}},
                                           {"glext", {}},
                                           {"music", {"platform"}},
                                           {"texgen", {"glext"}},
                                           {"app", {"platform", "glext"}}};
    EXPECT_EQ(findUpwardIncludes(files, rules),
              (std::vector<std::string>{"app/Demo.cpp:4 includes scenes/Scene1.h (app may include platform, glext)",
                                        "texgen/Texture.cpp:7 includes music/Player.h (texgen may include glext)"}));
}

TEST(IncludeRules, ModulesThatIncludeEachOtherAreALoopADiamondIsNot)
{
    const std::vector<SourceFile> diamond = {
        {"a/A.cpp", {{"a/A.h", 1}, {"a/B.h", 2}, {"a/C.h", 3}}},
        {"a/A.h", {}},
        {"a/B.h", {{"a/D.h", 1}}},
        {"a/C.cpp", {{"a/C.h", 1}, {"a/D.h", 2}}},
        {"a/C.h", {}},
        {"a/D.h", {}},
        {"b/E.h", {{"a/A.h", 1}}},
    };
    EXPECT_TRUE(findModuleLoops(diamond).empty());

    // The effects call the sequencer and the sequencer the effects, each
    // through the other's header; the tick helpers close a second loop
    // through two headers. A loop through another folder is no loop here.
    const std::vector<SourceFile> looped = {
        {"music/Effects.cpp", {{"music/Effects.h", 1}, {"music/Sequencer.h", 2}}},
        {"music/Effects.h", {}},
        {"music/Sequencer.cpp", {{"music/Sequencer.h", 1}, {"music/Effects.h", 2}}},
        {"music/Sequencer.h", {}},
        {"music/Tick.h", {{"music/Row.h", 3}}},
        {"music/Row.h", {{"music/Tick.h", 3}, {"platform/Clock.h", 4}}},
        {"platform/Clock.h", {{"music/Row.h", 1}}},
    };
    EXPECT_EQ(findModuleLoops(looped),
              (std::vector<std::string>{"music/Effects <-> music/Sequencer", "music/Row <-> music/Tick"}));
}

TEST(IncludeRules, IncludesResolveFromTheFileTheRootOrAnIncludeRoot)
{
    const std::filesystem::path root = std::filesystem::path(::testing::TempDir()) / "include_graph_tree";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "lib" / "sub");
    std::filesystem::create_directories(root / "tools" / "tool");
    auto write = [&](const char* path, const char* text) { std::ofstream(root / path) << text; };
    write("lib/A.h", "#pragma once\n");
    write("lib/sub/B.h", "#pragma once\n#include \"lib/A.h\"\n  #  include \"Near.h\"\n#include <vector>\n");
    write("lib/sub/Near.h", "// #include \"lib/A.h\" in a comment does not count\n");
    write("tools/tool/Main.cpp", "#include \"tool/Own.h\"\n#include \"lib/sub/B.h\"\n#include \"Missing.h\"\n");
    write("tools/tool/Own.h", "");
    write("lib/notes.txt", "#include \"lib/A.h\"\n");

    const std::vector<SourceFile> files = readSourceTree(root, {"lib", "tools"}, {"", "tools"});
    ASSERT_EQ(files.size(), 5u);
    EXPECT_EQ(files[0].path, "lib/A.h");
    EXPECT_EQ(files[1].path, "lib/sub/B.h");
    ASSERT_EQ(files[1].includes.size(), 2u);
    EXPECT_EQ(files[1].includes[0].target, "lib/A.h");
    EXPECT_EQ(files[1].includes[1].target, "lib/sub/Near.h");
    EXPECT_EQ(files[1].includes[1].line, 3);
    EXPECT_TRUE(files[2].includes.empty());
    EXPECT_EQ(files[3].path, "tools/tool/Main.cpp");
    ASSERT_EQ(files[3].includes.size(), 2u);
    EXPECT_EQ(files[3].includes[0].target, "tools/tool/Own.h");
    EXPECT_EQ(files[3].includes[1].target, "lib/sub/B.h");
    std::filesystem::remove_all(root);
}

TEST(PlatformBranches, DirectivesNamingAPlatformAreFoundOnlyOutsidePlatformAndEntryPoints)
{
    struct Case {
        const char* line;
        bool platform;
    };
    const Case cases[] = {
        {"#ifdef _WIN32", true},
        {"  #  if defined(__x86_64__) && !defined(_WIN32)", true},
        {"#elif defined(__EMSCRIPTEN__)", true},
        {"#ifndef __linux__", true},
        {"#if defined(__x86_64__)", false},    // the processor, not the platform
        {"#if !defined(DUNES_NO_AVX)", false}, // a build choice
        {"#if DUNES_WIN32_STYLE", false},      // a word merely containing one
        {"#endif // _WIN32", false},           // closes, chooses nothing
        {"#if X // not on _WIN32", false},     // in a comment
        {"// #ifdef _WIN32", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isPlatformBranch(c.line), c.platform) << c.line;

    const std::vector<SourceFile> files = {
        {"music/Player.cpp", {}, {29, 31}}, {"platform/win32/Audio.cpp", {}, {3}}, {"show/main.cpp", {}, {23}},
        {"show/web_main.cpp", {}, {5}},     {"tools/dunes/domain.cpp", {}, {7}},
    };
    EXPECT_EQ(findPlatformBranches(files),
              (std::vector<std::string>{"music/Player.cpp:29 branches on the platform (only platform/ may)",
                                        "music/Player.cpp:31 branches on the platform (only platform/ may)",
                                        "tools/dunes/domain.cpp:7 branches on the platform (only platform/ may)"}));
}

// The real tree.

TEST(SourceTree, NoFolderIncludesOneAboveOrBesideIt)
{
    const std::vector<SourceFile> files = readSourceTree(SOURCE_DIR, layeredFolders(), includeRoots);
    ASSERT_GT(files.size(), 100u) << "the source tree was not found at " << SOURCE_DIR;
    for (const std::string& found : findUpwardIncludes(files, layering))
        ADD_FAILURE() << found;
}

TEST(SourceTree, OnlyPlatformAndTheEntryPointsBranchOnThePlatform)
{
    std::vector<std::string_view> folders = layeredFolders();
    folders.insert(folders.end(), {"tests", "bench"});
    for (const std::string& found : findPlatformBranches(readSourceTree(SOURCE_DIR, folders, includeRoots)))
        ADD_FAILURE() << found;
}

TEST(SourceTree, NoModulesOfAFolderIncludeEachOther)
{
    for (const std::string& found : findModuleLoops(readSourceTree(SOURCE_DIR, layeredFolders(), includeRoots)))
        ADD_FAILURE() << "include loop: " << found;
}

TEST(SourceTree, EveryBuiltFolderHasItsPlaceInTheLayering)
{
    // A folder the build adds (it has a CMakeLists) must be placed above what
    // it uses; build trees (a CMakeCache) and the test and benchmark folders,
    // which may use anything, are not.
    const std::filesystem::path root = SOURCE_DIR;
    const std::vector<std::string_view> folders = layeredFolders();
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || name == "tests" || name == "bench" ||
            !std::filesystem::exists(entry.path() / "CMakeLists.txt") ||
            std::filesystem::exists(entry.path() / "CMakeCache.txt"))
            continue;
        EXPECT_NE(std::find(folders.begin(), folders.end(), name), folders.end())
            << name << "/ is built but has no place in the layering";
    }
}

} // namespace

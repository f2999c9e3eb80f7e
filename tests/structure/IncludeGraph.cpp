/*
 * Scans the .h and .cpp files under the given folders, recording for each its resolved quoted
 * includes and the lines that branch on a platform macro, then checks that list three ways.
 * readSourceTree builds the sorted SourceFile list that the three find functions read; each of
 * them returns one "path:line ..." or loop message per breach, and an empty result means the tree
 * passes. Upward includes are judged by the top folder of each path, platform branches by file
 * location, and include loops by a graph of modules (a header and its source sharing one module)
 * inside each top folder.
 */
#include "IncludeGraph.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>

namespace structure {

namespace {

namespace fs = std::filesystem;

// The text before the first slash, or the whole path when it has none.
std::string_view topFolder(std::string_view path) { return path.substr(0, path.find('/')); }

// "music/Effects" for music/Effects.h and music/Effects.cpp.
std::string moduleOf(std::string_view path) { return std::string(path.substr(0, path.rfind('.'))); }

// The name between the quotes of an `#include "..."` line, or empty.
std::string_view quotedInclude(std::string_view line)
{
    // Spaces and tabs may stand before and after the '#', so a line like "  #  include \"a.h\""
    // yields a.h; angle-bracket includes yield nothing.
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#')
        return {};
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string_view::npos || line.substr(i, 7) != "include")
        return {};
    const std::size_t open = line.find_first_not_of(" \t", i + 7);
    if (open == std::string_view::npos || line[open] != '"')
        return {};
    const std::size_t close = line.find('"', open + 1);
    // An unterminated quote yields empty, and the caller skips that line.
    if (close == std::string_view::npos)
        return {};
    return line.substr(open + 1, close - open - 1);
}

// The cast keeps negative char values away from std::isalnum, where they are undefined.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The programs' main functions may pick their platform's entry.
bool isEntryPoint(std::string_view path)
{
    // When the path has no slash, rfind's npos plus one wraps to 0 and the whole path is the name;
    // the size test keeps a bare "_main.cpp" from counting.
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return name == "main.cpp" || (name.size() > 9 && name.substr(name.size() - 9) == "_main.cpp");
}

// The tree-relative path of name as the compiler would find it, or empty.
std::string resolve(const fs::path& root, const fs::path& includingFolder, std::string_view name,
                    const std::vector<std::string_view>& includeRoots)
{
    // The including file's own folder is tried first, then each include root in order, and the
    // first regular file found wins.
    std::vector<fs::path> candidates{includingFolder / name};
    for (std::string_view includeRoot : includeRoots)
        candidates.push_back(root / includeRoot / name);
    for (const fs::path& candidate : candidates) {
        // The error_code form makes an unreadable candidate count as absent instead of throwing.
        std::error_code error;
        if (fs::is_regular_file(candidate, error))
            return fs::relative(fs::weakly_canonical(candidate), fs::weakly_canonical(root)).generic_string();
    }
    // Names that resolve nowhere, such as system headers, give empty, and readSourceTree drops
    // them.
    return {};
}

std::string joined(const std::vector<std::string_view>& names)
{
    std::string text;
    for (std::string_view name : names)
        text += (text.empty() ? "" : ", ") + std::string(name);
    // A rule with an empty list reads as "nothing outside itself" in the message.
    return text.empty() ? "nothing outside itself" : text;
}

} // namespace

bool isPlatformBranch(std::string_view line)
{
    std::size_t i = line.find_first_not_of(" \t");
    if (i == std::string_view::npos || line[i] != '#')
        return false;
    i = line.find_first_not_of(" \t", i + 1);
    // The two-letter test also lets #ifdef and #ifndef through.
    if (i == std::string_view::npos || (line.substr(i, 2) != "if" && line.substr(i, 4) != "elif"))
        return false;
    static constexpr std::string_view platformMacros[] = {"_WIN32",      "_WIN64",   "WIN32",          "__MINGW32__",
                                                          "__MINGW64__", "_MSC_VER", "__EMSCRIPTEN__", "__linux__",
                                                          "__linux",     "__unix__", "__APPLE__",      "__ANDROID__"};
    // A trailing // comment is cut off so a macro named only in it does not count.
    const std::string_view directive = line.substr(i, line.find("//", i) - i);
    // Whole identifiers are compared, so MY_WIN32 or __linux__X do not match.
    for (std::size_t start = 0; start < directive.size();) {
        if (!isIdentifierChar(directive[start])) {
            ++start;
            continue;
        }
        std::size_t end = start;
        while (end < directive.size() && isIdentifierChar(directive[end]))
            ++end;
        const std::string_view word = directive.substr(start, end - start);
        for (std::string_view macro : platformMacros)
            if (word == macro)
                return true;
        start = end;
    }
    return false;
}

std::vector<SourceFile> readSourceTree(const fs::path& root, const std::vector<std::string_view>& folders,
                                       const std::vector<std::string_view>& includeRoots)
{
    std::vector<SourceFile> files;
    for (std::string_view folder : folders) {
        std::error_code error;
        // An unreadable or missing folder ends its walk silently and contributes no files.
        for (fs::recursive_directory_iterator it(root / folder, error), end; !error && it != end; it.increment(error)) {
            const fs::path& path = it->path();
            if (!it->is_regular_file() || (path.extension() != ".h" && path.extension() != ".cpp"))
                continue;
            // Paths are stored relative to root with forward slashes, which topFolder and moduleOf
            // rely on.
            SourceFile file{fs::relative(path, root).generic_string(), {}};
            std::ifstream in(path);
            std::string line;
            // Line numbers start at 1, matching what an editor shows in the messages.
            for (int number = 1; std::getline(in, line); ++number) {
                if (isPlatformBranch(line))
                    file.platformBranches.push_back(number);
                const std::string_view name = quotedInclude(line);
                if (name.empty())
                    continue;
                std::string target = resolve(root, path.parent_path(), name, includeRoots);
                if (!target.empty())
                    file.includes.push_back({std::move(target), number});
            }
            files.push_back(std::move(file));
        }
    }
    // Sorting by path makes the result independent of directory iteration order.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// Files in a top folder with no rule are not checked; includes within the same top folder always
// pass, others only into a folder the rule lists.
std::vector<std::string> findUpwardIncludes(const std::vector<SourceFile>& files, const std::vector<FolderRule>& rules)
{
    std::vector<std::string> found;
    for (const SourceFile& file : files) {
        const std::string_view folder = topFolder(file.path);
        const auto rule =
            std::find_if(rules.begin(), rules.end(), [&](const FolderRule& r) { return r.folder == folder; });
        if (rule == rules.end())
            continue;
        for (const Include& include : file.includes) {
            const std::string_view target = topFolder(include.target);
            if (target == folder ||
                std::find(rule->mayInclude.begin(), rule->mayInclude.end(), target) != rule->mayInclude.end())
                continue;
            found.push_back(file.path + ":" + std::to_string(include.line) + " includes " + include.target + " (" +
                            std::string(folder) + " may include " + joined(rule->mayInclude) + ")");
        }
    }
    return found;
}

std::vector<std::string> findPlatformBranches(const std::vector<SourceFile>& files)
{
    std::vector<std::string> found;
    for (const SourceFile& file : files) {
        // Only files under platform/ and entry points may branch on the platform.
        if (topFolder(file.path) == "platform" || isEntryPoint(file.path))
            continue;
        for (int line : file.platformBranches)
            found.push_back(file.path + ":" + std::to_string(line) + " branches on the platform (only platform/ may)");
    }
    return found;
}

std::vector<std::string> findModuleLoops(const std::vector<SourceFile>& files)
{
    // Module graph: an edge from a file's module to the module of every file
    // it includes in its own top folder.
    std::map<std::string, std::set<std::string>> graph;
    for (const SourceFile& file : files) {
        const std::string from = moduleOf(file.path);
        std::set<std::string>& edges = graph[from];
        for (const Include& include : file.includes) {
            const std::string to = moduleOf(include.target);
            // Includes of the module's own header and includes across top folders add no edge, so
            // no module ever has an edge to itself.
            if (to != from && topFolder(to) == topFolder(from))
                edges.insert(to);
        }
    }

    // Tarjan's strongly connected components; every one of more than one
    // module is a loop.
    std::map<std::string, int> index;
    std::map<std::string, int> low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::string> found;
    auto visit = [&](auto& self, const std::string& module) -> void {
        // Each module gets a fresh number, and low starts equal to it.
        index[module] = low[module] = int(index.size());
        stack.push_back(module);
        onStack.insert(module);
        for (const std::string& next : graph[module]) {
            if (!index.count(next)) {
                self(self, next);
                // A module can reach as low as anything its child reaches.
                low[module] = std::min(low[module], low[next]);
            } else if (onStack.count(next)) {
                // An edge back to a module still on the stack closes a cycle through it.
                low[module] = std::min(low[module], index[next]);
            }
        }
        // Only the first-visited module of a component, whose low still equals its index, pops the
        // component.
        if (low[module] != index[module])
            return;
        std::vector<std::string> component;
        do {
            component.push_back(stack.back());
            onStack.erase(stack.back());
            stack.pop_back();
        } while (component.back() != module);
        // A component of one module is no loop, since self edges never enter the graph.
        if (component.size() < 2)
            return;
        // Names are sorted and joined, e.g. "music/A <-> music/B", so the same loop always reads
        // the same.
        std::sort(component.begin(), component.end());
        std::string text;
        for (const std::string& name : component)
            text += (text.empty() ? "" : " <-> ") + name;
        found.push_back(text);
    };
    // visit can add entries to graph through graph[module], so the starting modules are taken from
    // a copy of its keys.
    std::vector<std::string> modules;
    for (const auto& [module, edges] : graph)
        modules.push_back(module);
    for (const std::string& module : modules)
        if (!index.count(module))
            visit(visit, module);
    // Sorted so the messages come out in a stable order.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace structure

// The rooms of the source tree and what each may include: the game core is the ground floor
// and names no room above it; the engine knows nothing of the game; the game talks to the
// engine, never to the libraries under it. Code is never switched on by a file's existence,
// neither in C++ nor in CMake. These tests read the sources themselves.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path SourceRoot() {
    const char* dir = std::getenv("VX_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool IsSource(const fs::path& p) {
    const std::string e = p.extension().string();
    return e == ".h" || e == ".hpp" || e == ".cpp" || e == ".cc";
}

// Every C++ file under `folder` (relative to the source root), as a path relative to the root.
std::vector<fs::path> SourcesIn(const std::string& folder) {
    std::vector<fs::path> out;
    const fs::path root = SourceRoot();
    if (!fs::is_directory(root / folder)) return out;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder))
        if (entry.is_regular_file() && IsSource(entry.path())) out.push_back(fs::relative(entry.path(), root));
    return out;
}

// `#include "..."` and `#include <...>` targets of a file, with their line numbers.
struct Include {
    int line;
    std::string target;
};
std::vector<Include> IncludesOf(const fs::path& relative) {
    static const std::regex include(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
    std::vector<Include> out;
    std::istringstream in(Read(SourceRoot() / relative));
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch m;
        if (std::regex_search(text, m, include)) out.push_back({line, m[1].str()});
    }
    return out;
}

// "file:line includes target" for every include of the files under `folder` that starts with
// one of `forbidden`.
std::vector<std::string> ForbiddenIncludes(const std::string& folder, const std::vector<std::string>& forbidden) {
    std::vector<std::string> found;
    for (const fs::path& file : SourcesIn(folder))
        for (const Include& inc : IncludesOf(file))
            for (const std::string& prefix : forbidden)
                if (inc.target.rfind(prefix, 0) == 0)
                    found.push_back(file.string() + ":" + std::to_string(inc.line) + " includes " + inc.target);
    return found;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += "\n  " + l;
    return s;
}

}  // namespace

TEST(Layering, TheSourceTreeIsFound) {
    // The scans below would pass on an empty tree: make sure they read the real one.
    EXPECT_GT(SourcesIn("game/core").size(), 10u) << SourceRoot();
    EXPECT_GT(SourcesIn("engine").size(), 50u) << SourceRoot();
}

TEST(Layering, TheGameCoreIncludesNoRoomAboveIt) {
    const std::vector<std::string> found = ForbiddenIncludes(
        "game/core", {"game/battle/", "game/deployment/", "game/cameras/", "game/audio/", "game/sandbox/",
                      "game/terrain/", "game/fps/", "game/frontend/", "content/"});
    EXPECT_TRUE(found.empty()) << "the game core reaches into other rooms:" << Join(found);
}

TEST(Layering, TheEngineKnowsNothingOfTheGame) {
    const std::vector<std::string> found = ForbiddenIncludes("engine", {"game/", "content/", "apps/"});
    EXPECT_TRUE(found.empty()) << Join(found);
}

TEST(Layering, TheGameTalksToTheEngineNotToItsLibraries) {
    const std::vector<std::string> found =
        ForbiddenIncludes("game", {"SDL", "GL/", "GLES", "epoxy/", "EGL/", "btBullet", "bullet/", "Bullet",
                                   "recastnavigation/", "Recast", "Detour", "glm/", "nlohmann/"});
    EXPECT_TRUE(found.empty()) << Join(found);
}

// The JSON library stays behind engine/platform/Json.h: no header shows it, and the game and its
// content read every data file through that one reader.
TEST(Layering, TheJsonLibraryStaysInsideThePlatform) {
    std::vector<std::string> found;
    for (const char* folder : {"engine", "game", "content", "apps"})
        for (const fs::path& file : SourcesIn(folder)) {
            const bool header = file.extension() == ".h" || file.extension() == ".hpp";
            const bool reader = file.string().rfind("game/", 0) == 0 || file.string().rfind("content/", 0) == 0;
            if (!header && !reader) continue;
            for (const Include& inc : IncludesOf(file))
                if (inc.target.rfind("nlohmann/", 0) == 0)
                    found.push_back(file.string() + ":" + std::to_string(inc.line) + " includes " + inc.target);
        }
    EXPECT_TRUE(found.empty()) << Join(found);
}

// Nothing is compiled or linked because a header or a target happens to exist: a module is
// used by including and linking it, and a missing one is a build error, not a silent skip.
TEST(Layering, NothingIsSwitchedOnByAFilesExistence) {
    const std::string probe = std::string("__has_") + "include";  // spelled so this file passes
    std::vector<std::string> found;
    for (const char* folder : {"engine", "game", "content", "apps", "tests", "bench"})
        for (const fs::path& file : SourcesIn(folder))
            if (Read(SourceRoot() / file).find(probe) != std::string::npos) found.push_back(file.string());

    const std::regex cmakeSwitch(R"(TARGET_EXISTS|TARGET_NAME_IF_EXISTS|if\s*\(\s*(NOT\s+)?TARGET\b)");
    const fs::path root = SourceRoot();
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0)) {
            it.disable_recursion_pending();  // build trees and hidden folders are not sources
            continue;
        }
        if (it->is_regular_file() && (name == "CMakeLists.txt" || it->path().extension() == ".cmake") &&
            std::regex_search(Read(it->path()), cmakeSwitch))
            found.push_back(fs::relative(it->path(), root).string());
    }
    EXPECT_TRUE(found.empty()) << "switched on by existence:" << Join(found);
}

// A check over the source tree: no code but the asset source opens a file by path, so every
// shipped file is read through it (a phone's assets are archive entries, not files).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The calls that open, probe or list files by path: the C++ streams, C's stdio, SDL's file
// readers and the loaders built on them, libpng's file reader, and std::filesystem's probes and
// walks. (Writing is not looked for: the game ships nothing it writes.)
const char* const kPathCalls[] = {
    "ifstream",           "fopen(",
    "SDL_RWFromFile",     "SDL_LoadWAV(",
    "SDL_LoadBMP(",       "IMG_Load",
    "TTF_OpenFont",       "png_image_begin_read_from_file",
    "filesystem::exists", "fs::exists",
    "is_regular_file",    "file_size(",
    "last_write_time(",   "directory_iterator",
};

// Where files are opened by path, and why that is right.
// The asset source itself, and the preference store's own data file.
const char* const kWholeFiles[] = {
    "engine/platform/AssetSource.cpp",
    "engine/platform/FolderAssets.cpp",
    "engine/platform/ArchiveAssets.cpp",
    "engine/platform/desktop/JsonFilePreferenceStore.cpp",
};
// Single lines, by a piece of their text.
struct Allowed {
    const char* file;
    const char* text;
    const char* why;
};
const Allowed kLines[] = {
    {"engine/platform/sdl/ImageLoader.cpp", "fopen(file.c_str(), \"rb\")",
     "the decoded-image cache in the data folder"},
    {"engine/platform/sdl/ImageLoader.cpp", "fopen(tmp.c_str(), \"wb\")",
     "the decoded-image cache in the data folder"},
    {"engine/platform/sdl/SdlPlatform.cpp", "directory_iterator(\"/dev/dri\"", "the GPU probe"},
    {"engine/platform/sdl/SdlPlatform.cpp", "exists(\"/dev/nvidia0\"", "the GPU probe"},
    {"engine/platform/sdl/SdlAudioDevice.cpp", "directory_iterator(\"/dev/snd\"",
     "the sound card probe"},
    {"app/main.cpp", "std::ifstream file;", "the runner's --script file"},
};

bool WholeFileAllowed(const std::string& file) {
    for (const char* f : kWholeFiles)
        if (file == f) return true;
    return false;
}

TEST(AssetReadsTest, NoCodeButTheAssetSourceOpensAFileByPath) {
    const fs::path root = PLUGBOARD_SOURCE_DIR;
    std::vector<std::string> found;
    std::map<const Allowed*, int> used;
    int files = 0;
    // The game's code; tools/ (they write the assets), tests/ and bench/ are outside.
    for (const char* top : {"engine", "scene", "game", "app"}) {
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
            const std::string file = e.path().lexically_relative(root).generic_string();
            ++files;
            if (WholeFileAllowed(file)) continue;
            std::ifstream in(e.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = line.substr(0, line.find("//"));
                for (const char* call : kPathCalls) {
                    if (code.find(call) == std::string::npos) continue;
                    const Allowed* allowed = nullptr;
                    for (const Allowed& a : kLines)
                        if (file == a.file && code.find(a.text) != std::string::npos) allowed = &a;
                    if (allowed != nullptr) {
                        ++used[allowed];
                    } else {
                        found.push_back(file + ":" + std::to_string(number) + ": " + call + ": " +
                                        line);
                    }
                }
            }
        }
    }
    EXPECT_GT(files, 100) << "the source tree was not found at " << root;
    for (const std::string& f : found)
        ADD_FAILURE() << f << "\n  read shipped files through engine::AssetSource "
                      << "(Platform::Assets(), or engine::OpenAssets)";
    for (const Allowed& a : kLines)
        EXPECT_EQ(used[&a], 1) << a.file << ": \"" << a.text << "\" (" << a.why
                               << ") is allowed once; it is gone or repeated";
}

}  // namespace

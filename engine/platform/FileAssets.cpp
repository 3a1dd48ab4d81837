// Plain-file asset reads with an error that names the file.
#include "engine/platform/FileAssets.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace engine {

AssetText ReadTextFile(const std::string& path) {
    AssetText out;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        out.error = "cannot open " + path + ": " + std::strerror(errno);
        return out;
    }
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) {
        out.error = "cannot read " + path;
        return out;
    }
    out.ok = true;
    out.text = ss.str();
    return out;
}

}  // namespace engine

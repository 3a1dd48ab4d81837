// The JSON-file preference store: loading, moving a damaged file aside, durable replacement.
#include "engine/platform/desktop/JsonFilePreferenceStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

std::string ErrnoText() {
    return std::strerror(errno);
}

std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// True when the document has the store's layout (unknown top-level members are tolerated).
bool HasStoreShape(const nlohmann::json& doc) {
    if (!doc.is_object()) return false;
    if (auto it = doc.find("strings"); it != doc.end()) {
        if (!it->is_object()) return false;
        for (const auto& v : *it) {
            if (!v.is_string()) return false;
        }
    }
    if (auto it = doc.find("floats"); it != doc.end()) {
        if (!it->is_object()) return false;
        for (const auto& v : *it) {
            if (!v.is_number()) return false;
        }
    }
    return true;
}

// Writes `data` to `path` and flushes it to disk; on failure says which step failed.
bool WriteFlushed(const fs::path& path, const std::string& data, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "open " + path.string() + ": " + ErrnoText();
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    while (ok && done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "write " + path.string() + ": " + ErrnoText();
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && ::fsync(fd) != 0) {
        error = "fsync " + path.string() + ": " + ErrnoText();
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = "close " + path.string() + ": " + ErrnoText();
        ok = false;
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

JsonFilePreferenceStore::JsonFilePreferenceStore(fs::path folder)
    : folder_(std::move(folder)), file_(folder_ / "prefs.json") {
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) {
        PlatformLog(LogSeverity::Error,
                    "prefs: cannot create folder " + folder_.string() + ": " + ec.message());
    }
    Load();
}

void JsonFilePreferenceStore::Load() {
    std::error_code ec;
    if (!fs::exists(file_, ec)) {
        if (ec) {
            persist_ = false;
            PlatformLog(LogSeverity::Error, "prefs: cannot reach " + file_.string() + ": " +
                                                ec.message() + "; changes will not be saved");
        }
        return;
    }
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || !fs::is_regular_file(file_, ec)) {
        persist_ = false;
        PlatformLog(LogSeverity::Error, "prefs: cannot read " + file_.string() +
                                            "; changes will not be saved this run");
        return;
    }
    nlohmann::json doc = nlohmann::json::parse(text.str(), nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        MoveAside("not JSON");
        return;
    }
    if (!HasStoreShape(doc)) {
        MoveAside("not a preferences file");
        return;
    }
    if (auto it = doc.find("strings"); it != doc.end()) {
        for (const auto& [key, value] : it->items())
            strings_[key] = value.get<std::string>();
    }
    if (auto it = doc.find("floats"); it != doc.end()) {
        for (const auto& [key, value] : it->items())
            floats_[key] = value.get<float>();
    }
}

void JsonFilePreferenceStore::MoveAside(const std::string& why) {
    const std::string base = file_.string() + ".corrupt-" + TimeStamp();
    fs::path aside = base;
    std::error_code ec;
    for (int n = 1; fs::exists(aside, ec); ++n)
        aside = base + "-" + std::to_string(n);

    fs::rename(file_, aside, ec);
    if (ec) {
        // Could not move it: a copy still keeps the player's bytes safe from the next write.
        std::error_code copyEc;
        fs::copy_file(file_, aside, copyEc);
        if (copyEc) {
            persist_ = false;
            PlatformLog(LogSeverity::Error, "prefs: " + file_.string() + " is " + why +
                                                " and could not be moved to " + aside.string() +
                                                ": " + ec.message() +
                                                "; starting empty, changes will not be saved");
            return;
        }
    }
    PlatformLog(LogSeverity::Warning, "prefs: " + file_.string() + " is " + why + "; moved it to " +
                                          aside.string() + " and started empty");
}

void JsonFilePreferenceStore::Write() {
    if (!persist_) return;
    nlohmann::json doc = {{"strings", nlohmann::json::object()},
                          {"floats", nlohmann::json::object()}};
    for (const auto& [key, value] : strings_)
        doc["strings"][key] = value;
    // JSON has no form for NaN or infinity; such a value lives for this run only.
    for (const auto& [key, value] : floats_) {
        if (std::isfinite(value)) doc["floats"][key] = value;
    }
    // Invalid UTF-8 would make the dump throw; it is replaced instead.
    const std::string data =
        doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";

    const fs::path temp = file_.string() + ".tmp";
    std::string error;
    if (!WriteFlushed(temp, data, error)) {
        PlatformLog(LogSeverity::Error, "prefs: could not save " + file_.string() + ": " + error);
        return;
    }
    if (::rename(temp.c_str(), file_.c_str()) != 0) {
        PlatformLog(LogSeverity::Error, "prefs: could not save " + file_.string() + ": rename " +
                                            temp.string() + ": " + ErrnoText());
        ::unlink(temp.c_str());
        return;
    }
    // The rename itself is durable only once the folder entry is flushed.
    int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::fsync(dir) != 0) {
        PlatformLog(LogSeverity::Warning,
                    "prefs: could not flush folder " + folder_.string() + ": " + ErrnoText());
    }
    if (dir >= 0) ::close(dir);
}

std::string JsonFilePreferenceStore::GetString(const std::string& key,
                                               const std::string& fallback) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}

void JsonFilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    floats_.erase(key);
    strings_[key] = value;
    Write();
}

float JsonFilePreferenceStore::GetFloat(const std::string& key, float fallback) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
}

void JsonFilePreferenceStore::SetFloat(const std::string& key, float value) {
    strings_.erase(key);
    floats_[key] = value;
    Write();
}

bool JsonFilePreferenceStore::HasKey(const std::string& key) const {
    return strings_.count(key) != 0 || floats_.count(key) != 0;
}

void JsonFilePreferenceStore::DeleteKey(const std::string& key) {
    strings_.erase(key);
    floats_.erase(key);
    Write();
}

fs::path DefaultDataFolder() {
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        fs::path base = xdg;
        if (base.is_absolute()) return base / "plugboard";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / "plugboard";
    }
    return fs::path("plugboard");
}

}  // namespace engine

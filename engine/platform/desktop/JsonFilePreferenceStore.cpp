// The JSON-file preference store: salvaging loads, moving damage aside, durable replacement.
#include "engine/platform/desktop/JsonFilePreferenceStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Keeps string and float preferences in two maps and mirrors them to prefs.json. The constructor
// loads the file through ReadPreferenceText, which streams it past StoreReader; a damaged file is
// moved aside and its readable values are kept. Setters and DeleteKey end in Changed, which saves
// at once or, inside a batch, leaves the save to the last EndBatch. Write replaces the whole file
// by way of a flushed temporary and a rename. Loading, moving aside and writing share persist_: it
// goes false when the old file could be neither read nor set aside, and changes then stay in
// memory.
std::string ErrnoText() {
    return std::strerror(errno);
}

// Local time to the second, 15 characters for a four-digit year. Two calls within one second give
// the same text, which is why MoveAside adds a counter.
std::string TimeStamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Reads the store's layout as it streams past, keeping each value that reads and noting the
// rest, so one bad value costs only its key and junk is never built into a document.
class StoreReader {
public:
    using json = nlohmann::json;

    std::map<std::string, std::string> strings;
    std::map<std::string, float> floats;
    // Set at the root's opening brace and left true if the parse fails later, so Load can still
    // use what was read before the break.
    bool rootIsObject = false;
    // A key that appears twice with a bad value is listed twice.
    std::vector<std::string> droppedKeys;
    std::vector<std::string> problems;

    // The parser calls these handlers in document order; true lets it go on, false ends the parse.
    // Null, booleans and binary fit neither section, so they drop their key.
    bool null() { return Value(false); }
    bool boolean(bool) { return Value(false); }
    // Whole numbers are taken as floats too, so 3 and 3.0 load alike.
    bool number_integer(json::number_integer_t v) { return Number(static_cast<double>(v)); }
    bool number_unsigned(json::number_unsigned_t v) { return Number(static_cast<double>(v)); }
    bool number_float(json::number_float_t v, const json::string_t&) { return Number(v); }
    bool string(json::string_t& v) {
        if (InSection() && section_ == Section::Strings) {
            // The last entry for a key wins, whichever section it is in; erasing the other kind
            // keeps the key in one map only.
            floats.erase(key_);
            strings[key_] = std::move(v);
            return true;
        }
        return Value(false);
    }
    bool binary(json::binary_t&) { return Value(false); }
    bool start_object(std::size_t) { return Open(true); }
    bool start_array(std::size_t) { return Open(false); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool key(json::string_t& k) {
        // Only names at depth 1 and 2 are remembered. Names nested deeper leave key_ alone, so it
        // still means the entry of the section.
        if (depth_ == 1) member_ = k;
        if (depth_ == 2) key_ = k;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
        problems.push_back("not valid JSON from byte " + std::to_string(position));
        // Stops the parse but keeps the maps: a file cut off after {"strings":{"a":"x", still
        // gives a = x.
        return false;
    }

private:
    enum class Section { None, Strings, Floats };

    bool InSection() const { return depth_ == 2 && section_ != Section::None; }

    // A value that is not what its place needs (`fits` false) drops its key.
    bool Value(bool fits) {
        if (depth_ == 0) return false;  // the root is not an object: nothing to salvage
        // Only the two known sections are reported when they have the wrong type; other root
        // members are passed over without a note.
        if (depth_ == 1 && (member_ == "strings" || member_ == "floats")) {
            problems.push_back("\"" + member_ + "\" is not an object");
        } else if (InSection() && !fits) {
            // An earlier good value goes as well: in floats, {"a":1,"a":null} leaves no a and
            // lists it as dropped.
            strings.erase(key_);
            floats.erase(key_);
            droppedKeys.push_back(key_);
        }
        return true;
    }
    bool Number(double v) {
        // The range is checked before the narrowing cast, which is undefined for a value beyond
        // float's range: 1e39 is dropped, as float ends near 3.4e38.
        if (InSection() && section_ == Section::Floats && std::isfinite(v) &&
            std::fabs(v) <= std::numeric_limits<float>::max()) {
            strings.erase(key_);
            floats[key_] = static_cast<float>(v);
            return true;
        }
        return Value(false);
    }
    // Enters an object or array. One that is out of place is noted by Value and still counted in
    // depth_, so its contents stream past without being stored: with "strings":[1], section_ stays
    // None.
    bool Open(bool object) {
        if (depth_ == 0) {
            if (!object) return false;
            rootIsObject = true;
        } else if (depth_ == 1 && object && member_ == "strings") {
            section_ = Section::Strings;
        } else if (depth_ == 1 && object && member_ == "floats") {
            section_ = Section::Floats;
        } else if (!Value(false)) {
            return false;
        }
        // The root counts as level 1 and ignored values count too, so junk cannot nest without
        // limit; exactly kMaxPreferenceNesting levels still pass.
        if (++depth_ > kMaxPreferenceNesting) {
            problems.push_back("nested deeper than " + std::to_string(kMaxPreferenceNesting) +
                               " levels");
            return false;
        }
        return true;
    }
    bool Close() {
        // Only stepping back into the root ends a section; closing a nested value goes from 3 to 2
        // and leaves it open.
        if (--depth_ == 1) section_ = Section::None;
        return true;
    }

    // Open objects and arrays: 0 before the root, 1 among its members, 2 among a section's
    // entries.
    int depth_ = 0;
    Section section_ = Section::None;
    std::string member_;
    std::string key_;
};

// A short list of key names for a log line; keys are the file's, so long ones are cut.
std::string KeyList(const std::vector<std::string>& keys) {
    // Seven keys give five names and " and 2 more". kLongest counts bytes, not characters.
    constexpr std::size_t kShown = 5;
    constexpr std::size_t kLongest = 60;
    std::string out;
    for (std::size_t i = 0; i < keys.size() && i < kShown; ++i) {
        if (i > 0) out += ", ";
        // Appended piece by piece: GCC 12 at -O3 misreads the chained form as overlapping.
        out.push_back('"');
        out.append(keys[i], 0, kLongest);
        if (keys[i].size() > kLongest) out.append("...");
        out.push_back('"');
    }
    if (keys.size() > kShown) out += " and " + std::to_string(keys.size() - kShown) + " more";
    return out;
}

// Writes `data` to `path` and flushes it to disk; on failure says which step failed.
bool WriteFlushed(const fs::path& path, const std::string& data, std::string& error) {
    // Whatever a killed save left under this name is ours to replace; a folder would block the
    // open and a symlink would aim the write elsewhere.
    std::error_code ec;
    fs::remove_all(path, ec);
    if (ec) {
        error = "remove stale " + path.string() + ": " + ec.message();
        return false;
    }
    // O_EXCL makes the open fail if something has taken the name again since the removal.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "open " + path.string() + ": " + ErrnoText();
        return false;
    }
    bool ok = true;
    std::size_t done = 0;
    // write may take only part of the data, so the loop goes on from `done`. An interrupted call
    // is retried; a result of 0 counts as failure, so the loop cannot spin.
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
    // The data must be on disk before Write renames the file, or a crash could leave the real name
    // pointing at missing content.
    if (ok && ::fsync(fd) != 0) {
        error = "fsync " + path.string() + ": " + ErrnoText();
        ok = false;
    }
    // The descriptor is closed in either case, but a close error is reported only when no earlier
    // step failed, so the first cause is kept.
    if (::close(fd) != 0 && ok) {
        error = "close " + path.string() + ": " + ErrnoText();
        ok = false;
    }
    if (!ok) ::unlink(path.c_str());
    return ok;
}

}  // namespace

// file_ is built from folder_, so folder_ must be declared first in the class. A folder that
// cannot be created is only logged; Load runs anyway.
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
    // A missing file is a normal first start and leaves the maps empty. Only an error while
    // looking turns saving off, since a file may be there unseen.
    if (!fs::exists(file_, ec)) {
        if (ec) {
            persist_ = false;
            PlatformLog(LogSeverity::Error, "prefs: cannot reach " + file_.string() + ": " +
                                                ec.message() + "; changes will not be saved");
        }
        return;
    }
    const std::string cannotRead = "prefs: cannot read " + file_.string();
    const std::string notSaved = "; changes will not be saved this run";
    int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // The check is made on the open descriptor, so it describes the same file that is read below.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        persist_ = false;
        PlatformLog(LogSeverity::Error,
                    cannotRead + ": " + (fd < 0 ? ErrnoText() : "not a file") + notSaved);
        if (fd >= 0) ::close(fd);
        return;
    }
    // Read at most one byte past the cap, so a file that grows meanwhile is still caught.
    std::string text;
    bool readFailed = false;
    // A file already over the cap is not read at all; its st_size alone sends it aside further
    // down.
    if (static_cast<std::uintmax_t>(info.st_size) <= kMaxPreferenceFileBytes) {
        text.resize(kMaxPreferenceFileBytes + 1);
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::read(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) readFailed = true;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        text.resize(done);
    }
    // The error text is taken before close, which may change errno.
    const std::string readError = readFailed ? ErrnoText() : "";
    ::close(fd);
    if (readFailed) {
        persist_ = false;
        PlatformLog(LogSeverity::Error, cannotRead + ": " + readError + notSaved);
        return;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxPreferenceFileBytes ||
        text.size() > kMaxPreferenceFileBytes) {
        // The file may have grown after fstat, so the larger of the two sizes is reported.
        const auto size =
            std::max<std::uintmax_t>(static_cast<std::uintmax_t>(info.st_size), text.size());
        MoveAside("larger than " + std::to_string(kMaxPreferenceFileBytes) + " bytes (" +
                      std::to_string(size) + ")",
                  "started empty");
        return;
    }

    PreferenceFileContents reader = ReadPreferenceText(text);
    if (!reader.rootIsObject) {
        // A root such as [1] stops the reader without a problem noted, hence "not a preferences
        // file"; an empty file is a parse error, hence "not JSON".
        MoveAside(reader.problems.empty() ? "not a preferences file" : "not JSON", "started empty");
        return;
    }
    strings_ = std::move(reader.strings);
    floats_ = std::move(reader.floats);
    std::vector<std::string> problems = std::move(reader.problems);
    if (!reader.droppedKeys.empty()) {
        problems.insert(problems.begin(),
                        "wrong kind of value under " + KeyList(reader.droppedKeys) + " (dropped)");
    }
    // A file without problems stays as it is and is not rewritten.
    if (problems.empty()) return;

    std::string why = problems[0];
    for (std::size_t i = 1; i < problems.size(); ++i)
        why += "; " + problems[i];
    // When nothing was readable, no new file is written after the move; the next change creates
    // it.
    const std::size_t kept = strings_.size() + floats_.size();
    const std::string outcome =
        "kept the " + std::to_string(kept) + " readable value" + (kept == 1 ? "" : "s");
    // The readable values become the file again at once, so the damage is reported once.
    if (MoveAside("damaged: " + why, outcome) && kept > 0) Write();
}

// Returns true once the old bytes exist under the new name, by rename or by copy, so that
// prefs.json may be replaced. On false, persist_ is off and the original stays untouched by later
// saves.
bool JsonFilePreferenceStore::MoveAside(const std::string& why, const std::string& outcome) {
    const std::string base = file_.string() + ".corrupt-" + TimeStamp();
    fs::path aside = base;
    std::error_code ec;
    // Tries the plain name first, then the same with -1, -2 and so on, so an earlier rescued file
    // is not overwritten.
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
                                                ": " + ec.message() + "; " + outcome +
                                                ", changes will not be saved");
            return false;
        }
    }
    PlatformLog(LogSeverity::Warning, "prefs: " + file_.string() + " is " + why + "; moved it to " +
                                          aside.string() + " and " + outcome);
    return true;
}

void JsonFilePreferenceStore::Changed() {
    if (batchDepth_ > 0) {
        dirty_ = true;
        return;
    }
    Write();
}

void JsonFilePreferenceStore::BeginBatch() {
    ++batchDepth_;
}

void JsonFilePreferenceStore::EndBatch() {
    // An EndBatch without a BeginBatch is ignored. Batches nest: after two begins only the second
    // end saves, and only if something changed.
    if (batchDepth_ == 0) return;
    if (--batchDepth_ == 0 && dirty_) {
        // Cleared before the save, so a failed one is not repeated until another change comes.
        dirty_ = false;
        Write();
    }
}

PreferenceFileContents ReadPreferenceText(std::string_view text) {
    StoreReader reader;
    // The parse result is not needed: rootIsObject and the problem list already tell Load how it
    // went.
    nlohmann::json::sax_parse(text, &reader);
    return {std::move(reader.strings), std::move(reader.floats), reader.rootIsObject,
            std::move(reader.droppedKeys), std::move(reader.problems)};
}

std::string PreferenceFileText(const std::map<std::string, std::string>& strings,
                               const std::map<std::string, float>& floats) {
    // Both sections are written even when empty, giving {"floats":{},"strings":{}} and a newline.
    nlohmann::json doc = {{"strings", nlohmann::json::object()},
                          {"floats", nlohmann::json::object()}};
    for (const auto& [key, value] : strings)
        doc["strings"][key] = value;
    // JSON has no form for NaN or infinity; such a value lives for this run only.
    for (const auto& [key, value] : floats) {
        // The float is widened to double and comes back exact: 0.1f is written as
        // 0.10000000149011612 and narrows to the same float.
        if (std::isfinite(value)) doc["floats"][key] = value;
    }
    // Invalid UTF-8 would make the dump throw; it is replaced instead.
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

void JsonFilePreferenceStore::Write() {
    // With saving off, the file on disk may hold data that was never loaded, so it must not be
    // replaced.
    if (!persist_) return;
    const std::string data = PreferenceFileText(strings_, floats_);
    // The next start would refuse such a file; the one on disk stays readable instead.
    if (data.size() > kMaxPreferenceFileBytes) {
        PlatformLog(LogSeverity::Error, "prefs: could not save " + file_.string() +
                                            ": it would be " + std::to_string(data.size()) +
                                            " bytes, more than " +
                                            std::to_string(kMaxPreferenceFileBytes));
        return;
    }

    // The temporary sits in the same folder, since rename replaces a file in one step only within
    // a single file system.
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
    // Only a warning: the new file is already in place and readable, but a power loss might still
    // undo the rename.
    if (dir < 0 || ::fsync(dir) != 0) {
        PlatformLog(LogSeverity::Warning,
                    "prefs: could not flush folder " + folder_.string() + ": " + ErrnoText());
    }
    if (dir >= 0) ::close(dir);
}

std::string JsonFilePreferenceStore::GetString(const std::string& key,
                                               const std::string& fallback) const {
    // Only strings are searched: a key stored as a float gives the fallback, not a converted
    // number.
    auto it = strings_.find(key);
    return it == strings_.end() ? fallback : it->second;
}

void JsonFilePreferenceStore::SetString(const std::string& key, const std::string& value) {
    floats_.erase(key);
    strings_[key] = value;
    Changed();
}

float JsonFilePreferenceStore::GetFloat(const std::string& key, float fallback) const {
    auto it = floats_.find(key);
    return it == floats_.end() ? fallback : it->second;
}

void JsonFilePreferenceStore::SetFloat(const std::string& key, float value) {
    // A key holds one kind at a time, so setting a float removes a string of the same name. NaN or
    // infinity is kept in memory but left out of the file.
    strings_.erase(key);
    floats_[key] = value;
    Changed();
}

bool JsonFilePreferenceStore::HasKey(const std::string& key) const {
    return strings_.count(key) != 0 || floats_.count(key) != 0;
}

void JsonFilePreferenceStore::DeleteKey(const std::string& key) {
    strings_.erase(key);
    floats_.erase(key);
    // Counts as a change even if the key was not there, so it still leads to a save.
    Changed();
}

// Tries XDG_DATA_HOME, then HOME, then a path relative to the working directory; an empty variable
// counts as unset. With XDG_DATA_HOME=data, HOME=/home/u and the name game, the result is
// /home/u/.local/share/game.
fs::path DefaultDataFolder(const std::string& name) {
    // Relative XDG paths are invalid by the XDG rules and are ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg != '\0') {
        fs::path base = xdg;
        if (base.is_absolute()) return base / name;
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return fs::path(home) / ".local" / "share" / name;
    }
    return fs::path(name);
}

}  // namespace engine

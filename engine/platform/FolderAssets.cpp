// Plain-file asset reads, with errors that name the file.
#include "engine/platform/FolderAssets.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

namespace fs = std::filesystem;

// A missing file gets its own short wording; other failures carry the system's text for the errno
// value passed in.
std::string OpenReason(int error) {
    return error == ENOENT ? "no such file"
                           : std::string("cannot open the file: ") + std::strerror(error);
}

// Owns the open FILE and closes it on destruction, so copying is disabled: two copies would close
// it twice. The size is the one measured at opening.
class FileStream : public AssetStream {
public:
    FileStream(std::FILE* file, std::uint64_t size) : file_(file), size_(size) {}
    ~FileStream() override { std::fclose(file_); }
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // A short count alone is not an error: asking for 16 bytes of a 10-byte file returns 10 and
    // leaves error_ as it was. Only a stream error fills it.
    std::size_t Read(void* into, std::size_t bytes) override {
        const std::size_t n = std::fread(into, 1, bytes, file_);
        if (n < bytes && std::ferror(file_)) error_ = std::strerror(errno);
        at_ += n;
        return n;
    }
    // Seeking exactly to the end is allowed, past it is refused; a refused seek leaves at_
    // unchanged.
    bool Seek(std::uint64_t offset) override {
        if (offset > size_ || std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
            return false;
        at_ = offset;
        return true;
    }
    std::uint64_t Tell() const override { return at_; }
    std::uint64_t Size() const override { return size_; }

private:
    std::FILE* file_;
    std::uint64_t size_;
    std::uint64_t at_ = 0;
};

}  // namespace

FolderAssets::FolderAssets(std::string folder) : AssetSource(std::move(folder)) {}

// Joins without checking the name, so Describe can also name refused entries. Methods that touch
// the disk check with IsAssetEntryName first.
std::string FolderAssets::PathOf(std::string_view entry) const {
    return location().empty() ? std::string(entry) : location() + "/" + std::string(entry);
}

std::string FolderAssets::Describe(std::string_view entry) const {
    return PathOf(entry);
}

AssetText FolderAssets::Read(const std::string& entry) const {
    AssetText out;
    std::string error;
    std::unique_ptr<AssetStream> s = Open(entry, error);
    if (!s) {
        out.error = std::move(error);
        return out;
    }
    // The buffer takes the size measured in Open, so a read that comes up short counts as failure
    // even when the stream reports no error. An empty file reads 0 of 0 bytes and succeeds.
    out.text.resize(s->Size());
    if (s->Read(out.text.data(), out.text.size()) != out.text.size()) {
        out.error = Describe(entry) + ": cannot read the file" +
                    (s->error().empty() ? "" : ": " + s->error());
        out.text.clear();
        return out;
    }
    out.ok = true;
    return out;
}

std::unique_ptr<AssetStream> FolderAssets::Open(const std::string& entry,
                                                std::string& error) const {
    if (!IsAssetEntryName(entry)) {
        error = Describe(entry) + ": not an asset name";
        return nullptr;
    }
    const std::string path = PathOf(entry);
    std::error_code ec;
    // Checked before fopen because some systems open a folder for reading and fail only at the
    // first read. A missing path gives false here and gets its reason from fopen below.
    if (fs::is_directory(path, ec)) {
        error = path + ": a folder, not a file";
        return nullptr;
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": " + OpenReason(errno);
        return nullptr;
    }
    // Stays -1 if the seek or ftell fails, so one test covers both. Until the stream takes f over,
    // each failure path has to close it.
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        error = path + ": cannot read the file: " + std::strerror(errno);
        std::fclose(f);
        return nullptr;
    }
    return std::make_unique<FileStream>(f, static_cast<std::uint64_t>(size));
}

bool FolderAssets::Exists(const std::string& entry) const {
    std::error_code ec;
    return IsAssetEntryName(entry) && fs::is_regular_file(PathOf(entry), ec);
}

// Prefix "ui/ic" walks the folder "ui" and keeps "ui/icon.png" but not "ui/main.json". Without a
// slash the walk starts at the root.
std::vector<std::string> FolderAssets::List(const std::string& prefix) const {
    std::vector<std::string> out;
    // Only the folder the prefix names is walked, not the whole tree.
    const std::size_t slash = prefix.rfind('/');
    const std::string under = slash == std::string::npos ? "" : prefix.substr(0, slash);
    if (!under.empty() && !IsAssetEntryName(under)) return out;
    const fs::path root = location().empty() ? fs::path(".") : fs::path(location());
    std::error_code ec;
    fs::recursive_directory_iterator it(under.empty() ? root : root / under, ec), end;
    // A folder that cannot be opened sets ec and gives an empty list; an error while stepping ends
    // the walk with the names found so far.
    for (; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string name = it->path().lexically_relative(root).generic_string();
        if (name.starts_with(prefix)) out.push_back(std::move(name));
    }
    // Directory iteration has no specified order; sorting makes the result repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<AssetStamp> FolderAssets::Stamp(const std::string& entry) const {
    if (!IsAssetEntryName(entry)) return std::nullopt;
    const std::string path = PathOf(entry);
    std::error_code ec;
    AssetStamp s;
    s.size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    const auto t = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    // Counted from the file clock's own epoch, so compare it with other stamps rather than with
    // system time.
    s.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    return s;
}

}  // namespace engine

// Zip archive reads through minizip, entry by entry.
#include "engine/platform/ArchiveAssets.h"

#include <fcntl.h>
#include <unistd.h>
#include <unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {
namespace {

// minizip reads through this: a window of the archive kept in memory, moved by pread, so the
// many small reads and seeks of its list and of entries' headers cost a few calls into the
// system rather than two each (its stdio reader drops its buffer at every seek).
struct Window {
    // A read far from the last starts small (an entry's header, a small file); reading on from
    // the window's end doubles it, up to the largest.
    static constexpr std::size_t kFirst = 2 * 1024, kLargest = 64 * 1024;
    // Size of the next fill in bytes. Reading straight on takes 2 KB, then 4 KB, 8 KB and so on
    // until it stays at 64 KB; a jump outside the window sets it back to 2 KB.
    std::size_t next = kFirst;
    int fd = -1;
    std::uint64_t size = 0, at = 0;
    std::uint64_t start = 0;  // where `bytes` begins in the archive
    std::vector<char> bytes;
    bool failed = false;
};

voidpf OpenWindow(voidpf, const void* path, int mode) {
    if ((mode & ZLIB_FILEFUNC_MODE_WRITE) != 0) return nullptr;
    const int fd = ::open(static_cast<const char*>(path), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0) {
        ::close(fd);
        return nullptr;
    }
    // Owned by minizip's handle from here until CloseWindow deletes it.
    auto* w = new Window;
    w->fd = fd;
    w->size = static_cast<std::uint64_t>(end);
    return w;
}

// Copies from the window, filling it again whenever `at` leaves it, so one request may span
// several fills. Returns fewer than `bytes` at the archive's end or when a fill fails.
uLong ReadWindow(voidpf, voidpf stream, void* into, uLong bytes) {
    auto* w = static_cast<Window*>(stream);
    char* out = static_cast<char*>(into);
    uLong done = 0;
    while (done < bytes && w->at < w->size) {
        if (w->at < w->start || w->at >= w->start + w->bytes.size()) {
            // Only a read that begins exactly at the end of the last fill counts as reading on.
            // With a window of 2048 bytes from 0, a read at 2048 asks for 4096 bytes, while one at
            // 5000 asks for 2048 again.
            const bool onwards = !w->bytes.empty() && w->at == w->start + w->bytes.size();
            w->next = onwards ? std::min(w->next * 2, Window::kLargest) : Window::kFirst;
            w->bytes.resize(
                static_cast<std::size_t>(std::min<std::uint64_t>(w->next, w->size - w->at)));
            const ssize_t n =
                ::pread(w->fd, w->bytes.data(), w->bytes.size(), static_cast<off_t>(w->at));
            // The window is emptied here because resize has already changed it while `start` still
            // names the old place; kept, its bytes would pass for the archive's.
            if (n <= 0) {
                w->failed = n < 0;
                w->bytes.clear();
                break;
            }
            // pread may give less than asked: only what came counts as the window, and the loop
            // fills again for the rest.
            w->bytes.resize(static_cast<std::size_t>(n));
            w->start = w->at;
        }
        const std::size_t from = static_cast<std::size_t>(w->at - w->start);
        const std::size_t step = std::min<std::size_t>(bytes - done, w->bytes.size() - from);
        std::memcpy(out + done, w->bytes.data() + from, step);
        done += step;
        w->at += step;
    }
    return done;
}

uLong WriteWindow(voidpf, voidpf, const void*, uLong) {
    return 0;
}

ZPOS64_T TellWindow(voidpf, voidpf stream) {
    return static_cast<Window*>(stream)->at;
}

// Only moves `at`; the window stays, so a seek inside it costs no system call.
// ZLIB_FILEFUNC_SEEK_SET leaves the base at 0, and a place past the end is accepted, where
// ReadWindow then gives 0 bytes.
long SeekWindow(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* w = static_cast<Window*>(stream);
    std::uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = w->at;
    if (origin == ZLIB_FILEFUNC_SEEK_END) base = w->size;
    w->at = base + offset;
    return 0;
}

int CloseWindow(voidpf, voidpf stream) {
    auto* w = static_cast<Window*>(stream);
    ::close(w->fd);
    delete w;
    return 0;
}

int WindowError(voidpf, voidpf stream) {
    return static_cast<Window*>(stream)->failed ? 1 : 0;
}

// Each call gives a handle with its own descriptor and window, to be closed with unzClose; null
// when the file cannot be opened or minizip finds no zip directory in it.
unzFile OpenZip(const std::string& archive) {
    zlib_filefunc64_def io{};
    io.zopen64_file = OpenWindow;
    io.zread_file = ReadWindow;
    io.zwrite_file = WriteWindow;
    io.ztell64_file = TellWindow;
    io.zseek64_file = SeekWindow;
    io.zclose_file = CloseWindow;
    io.zerror_file = WindowError;
    return unzOpen2_64(archive.c_str(), &io);
}

// Turns a code of zlib or minizip into the words that follow the entry's name in a message. Codes
// without words of their own keep their number, as in "damaged (zip error -104)".
std::string ZipReason(int code) {
    switch (code) {
        case Z_DATA_ERROR:
            return "damaged: its compressed data is corrupt";
        case UNZ_CRCERROR:
            return "damaged: its check sum does not match";
        case UNZ_BADZIPFILE:
            return "damaged: its record in the archive is wrong";
        case UNZ_ERRNO:
            return "the archive cannot be read";
        default:
            return "damaged (zip error " + std::to_string(code) + ")";
    }
}

// Why a path that minizip would not open is no archive.
std::string OpenFailure(const std::string& archive) {
    std::error_code ec;
    if (!std::filesystem::exists(archive, ec)) return "cannot open the archive: no such file";
    if (std::filesystem::is_directory(archive, ec)) return "a folder, not an archive";
    return "not a zip archive, or cut short";
}

// Rebuilds the position that ReadIndex saved from another handle. It holds for any handle on the
// same archive, and lets minizip go to the record without walking the list.
unz64_file_pos PositionOf(const ArchiveAssets::Entry& e) {
    unz64_file_pos p;
    p.pos_in_zip_directory = e.directoryOffset;
    p.num_of_file = e.fileNumber;
    return p;
}

// Opens `e` as the current file of `zip`; a zip error code, UNZ_OK when it is open.
int OpenEntry(unzFile zip, const ArchiveAssets::Entry& e) {
    unz64_file_pos p = PositionOf(e);
    const int at = unzGoToFilePos64(zip, &p);
    return at != UNZ_OK ? at : unzOpenCurrentFile(zip);
}

// Inflates one entry through a handle it owns. The handle must come with the entry already opened
// as its current file, since `open_` starts true; Seek opens it again when it has to go back.
class ArchiveStream : public AssetStream {
public:
    ArchiveStream(unzFile zip, ArchiveAssets::Entry entry) : zip_(zip), entry_(entry) {}
    ~ArchiveStream() override {
        if (open_) unzCloseCurrentFile(zip_);
        unzClose(zip_);
    }
    ArchiveStream(const ArchiveStream&) = delete;
    ArchiveStream& operator=(const ArchiveStream&) = delete;

    std::size_t Read(void* into, std::size_t bytes) override {
        // An error stays: later reads give nothing and Seek refuses.
        if (!error_.empty()) return 0;
        bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, entry_.size - at_));
        std::size_t done = 0;
        while (done < bytes) {
            // minizip takes the length as unsigned and answers in an int, so a piece is held to 1
            // GiB; 4 GiB left to read would otherwise be cast to 0.
            const unsigned want =
                static_cast<unsigned>(std::min<std::size_t>(bytes - done, 1u << 30));
            const int n = unzReadCurrentFile(zip_, static_cast<char*>(into) + done, want);
            if (n < 0) {
                error_ = ZipReason(n);
                break;
            }
            if (n == 0) {
                error_ = "damaged: it ends before its size";
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        at_ += done;
        // At the end the entry's sum is checked, as a whole read checks it.
        if (at_ == entry_.size && error_.empty() && open_) {
            // Cleared before the close, so the destructor and Seek do not close the entry twice.
            // When the sum is wrong, the last bytes are still returned and only error() tells.
            open_ = false;
            if (const int closed = unzCloseCurrentFile(zip_); closed != UNZ_OK)
                error_ = ZipReason(closed);
        }
        return done;
    }

    // Compressed data only reads forwards: going back starts the entry again.
    bool Seek(std::uint64_t offset) override {
        if (offset > entry_.size || !error_.empty()) return false;
        if (offset < at_) {
            if (open_) unzCloseCurrentFile(zip_);
            open_ = false;
            if (const int code = OpenEntry(zip_, entry_); code != UNZ_OK) {
                error_ = ZipReason(code);
                return false;
            }
            open_ = true;
            at_ = 0;
        }
        // Going forwards means inflating and dropping. From 100000 back to 10000, the entry starts
        // again at 0 and reads 4096, 4096 and 1808 bytes into `scratch`.
        char scratch[4096];
        while (at_ < offset) {
            const std::size_t step =
                static_cast<std::size_t>(std::min<std::uint64_t>(sizeof scratch, offset - at_));
            if (Read(scratch, step) != step) return false;
        }
        return true;
    }
    std::uint64_t Tell() const override { return at_; }
    std::uint64_t Size() const override { return entry_.size; }

private:
    unzFile zip_;
    ArchiveAssets::Entry entry_;
    std::uint64_t at_ = 0;
    bool open_ = true;  // the entry is minizip's current file, not closed at its end
};

// Reads the archive's list of entries under assets/.
std::shared_ptr<const ArchiveAssets::Index> ReadIndex(const std::string& archive) {
    auto index = std::make_shared<ArchiveAssets::Index>();
    unzFile zip = OpenZip(archive);
    if (zip == nullptr) {
        index->broken = OpenFailure(archive);
        return index;
    }
    // `step` carries the outcome of the walk: the one good end is UNZ_END_OF_LIST_OF_FILE, so a
    // break with another code, or a failed step to the next file, marks the whole archive broken.
    int step = unzGoToFirstFile(zip);
    std::string name;
    while (step == UNZ_OK) {
        unz_file_info64 info;
        char buffer[1024];
        if (unzGetCurrentFileInfo64(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            step = UNZ_BADZIPFILE;
            break;
        }
        // The length comes from the record, held to 1023 bytes, because minizip ends the name with
        // a zero only when there is room for it.
        name.assign(buffer, std::min<std::size_t>(info.size_filename, sizeof buffer - 1));
        if (name.starts_with(ArchiveAssets::kRoot) && !name.ends_with('/')) {
            unz64_file_pos p;
            if (unzGetFilePos64(zip, &p) != UNZ_OK) {
                step = UNZ_BADZIPFILE;
                break;
            }
            // Method 0 is no compression and bit 0 of the flags marks encryption. Only when the
            // bytes in the archive are the entry's own bytes may StoredStream read them without
            // minizip.
            const bool stored = info.compression_method == 0 && (info.flag & 1) == 0 &&
                                info.compressed_size == info.uncompressed_size;
            // "assets/a/b.json" is kept as "a/b.json"; when a name comes twice, the later record
            // wins.
            index->entries[name.substr(ArchiveAssets::kRoot.size())] =
                ArchiveAssets::Entry{p.pos_in_zip_directory, p.num_of_file, info.uncompressed_size,
                                     static_cast<std::uint32_t>(info.crc), stored};
        }
        step = unzGoToNextFile(zip);
    }
    unzClose(zip);
    if (step != UNZ_END_OF_LIST_OF_FILE) {
        index->broken = "damaged: its list of entries cannot be read";
    } else if (index->entries.empty()) {
        index->broken =
            "holds nothing under \"assets/\" (its entries must sit there, as in an APK)";
    }
    // Exists, List and Stamp look at the entries without asking `broken`, so a broken archive must
    // show none of those read before the damage.
    if (!index->broken.empty()) index->entries.clear();
    return index;
}

// One index per archive file while any source holds it: a file replaced since (another size or
// time) is read afresh.
std::shared_ptr<const ArchiveAssets::Index> SharedIndex(const std::string& archive) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(archive, ec);
    if (ec) return ReadIndex(archive);
    const auto time = std::filesystem::last_write_time(archive, ec);
    if (ec) return ReadIndex(archive);
    const std::string key = std::filesystem::absolute(archive, ec).string() + "|" +
                            std::to_string(size) + "|" +
                            std::to_string(time.time_since_epoch().count());
    static std::mutex mutex;
    static std::map<std::string, std::weak_ptr<const ArchiveAssets::Index>> indexes;
    // Held while the index is read, so two sources opening the same archive at once read it only
    // once; the map keeps weak pointers, so the index goes with its last source.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto held = indexes[key].lock()) return held;
    std::shared_ptr<const ArchiveAssets::Index> fresh = ReadIndex(archive);
    indexes[key] = fresh;
    return fresh;
}

// Reads `bytes` at `offset` whole; false at the end of the file or on a failure.
bool ReadAt(int fd, char* into, std::size_t bytes, std::uint64_t offset) {
    while (bytes > 0) {
        const ssize_t n = ::pread(fd, into, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        into += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

}  // namespace

// The archive open for reading at any place, from any thread (pread).
struct ArchiveAssets::File {
    explicit File(const std::string& path) : fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~File() {
        if (fd >= 0) ::close(fd);
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    int fd;
};

namespace {

// A stored entry: its bytes as they lie in the archive. Its check sum is taken as it is read
// from its start, and checked at its end.
class StoredStream : public AssetStream {
public:
    StoredStream(std::shared_ptr<ArchiveAssets::File> file, std::uint64_t begin,
                 const ArchiveAssets::Entry& entry)
        : file_(std::move(file)), begin_(begin), size_(entry.size), want_(entry.crc) {}

    std::size_t Read(void* into, std::size_t bytes) override {
        if (!error_.empty()) return 0;
        bytes = static_cast<std::size_t>(std::min<std::uint64_t>(bytes, size_ - at_));
        if (!Fetch(static_cast<char*>(into), bytes)) {
            error_ = "damaged: the archive ends inside it";
            return 0;
        }
        // The sum only takes bytes that follow the ones already summed. After reading 0 to 100, a
        // seek to 50 and a read of 100 bytes add nothing; the sum goes on when a read starts at
        // 100 again. An entry read with gaps left in it is thus never checked.
        if (at_ == summed_) {
            sum_ = crc32(sum_, static_cast<const Bytef*>(into), static_cast<uInt>(bytes));
            summed_ += bytes;
            if (summed_ == size_ && sum_ != want_) error_ = ZipReason(UNZ_CRCERROR);
        }
        at_ += bytes;
        return bytes;
    }
    bool Seek(std::uint64_t offset) override {
        if (offset > size_ || !error_.empty()) return false;
        at_ = offset;
        return true;
    }
    std::uint64_t Tell() const override { return at_; }
    std::uint64_t Size() const override { return size_; }

private:
    // The readers ask for a few bytes at a time (libpng: a chunk's header): those come from a
    // buffer, so each is not a call into the system.
    static constexpr std::size_t kBuffer = 16 * 1024;
    bool Fetch(char* into, std::size_t bytes) {
        if (bytes >= kBuffer) return ReadAt(file_->fd, into, bytes, begin_ + at_);
        // Read has cut the request to the entry's end, so one fill from `at_` holds it: with size
        // 20000 and `at_` 18000, a request for 8 bytes fills 2000.
        if (at_ < buffered_ || at_ + bytes > buffered_ + buffer_.size()) {
            buffer_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBuffer, size_ - at_)));
            buffered_ = at_;
            if (!ReadAt(file_->fd, buffer_.data(), buffer_.size(), begin_ + at_)) {
                buffer_.clear();
                return false;
            }
        }
        std::memcpy(into, buffer_.data() + (at_ - buffered_), bytes);
        return true;
    }

    // Shared with the source, so the descriptor stays open for a stream that outlives it.
    std::shared_ptr<ArchiveAssets::File> file_;
    std::vector<char> buffer_;
    std::uint64_t buffered_ = 0;  // where buffer_ starts in the entry
    std::uint64_t begin_, size_, at_ = 0, summed_ = 0;
    uLong sum_ = crc32(0, nullptr, 0);
    std::uint32_t want_;
};

}  // namespace

ArchiveAssets::ArchiveAssets(std::string archive)
    : AssetSource(std::move(archive)), index_(SharedIndex(location())) {
    // `zip_` and `file_` stay null over a broken index; Find answers with its reason before either
    // is used.
    if (!index_->broken.empty()) return;
    zip_ = OpenZip(location());
    file_ = std::make_shared<File>(location());
}

ArchiveAssets::~ArchiveAssets() {
    if (zip_ != nullptr) unzClose(static_cast<unzFile>(zip_));
}

std::string ArchiveAssets::Describe(std::string_view entry) const {
    return location() + ": " + std::string(entry);
}

const ArchiveAssets::Entry* ArchiveAssets::Find(const std::string& entry,
                                                std::string& error) const {
    if (!index_->broken.empty()) {
        error = Describe(entry) + ": " + index_->broken;
        return nullptr;
    }
    auto it = IsAssetEntryName(entry) ? index_->entries.find(entry) : index_->entries.end();
    if (it == index_->entries.end()) {
        error = Describe(entry) + ": no such entry";
        return nullptr;
    }
    // The index may come from another source's reading, so this one's own handles still have to be
    // checked.
    if (zip_ == nullptr || file_->fd < 0) {
        error = Describe(entry) + ": " + OpenFailure(location());
        return nullptr;
    }
    // Points into the shared index, which does not change and lives as long as this source.
    return &it->second;
}

bool ArchiveAssets::DataOffset(const std::string& entry, const Entry& e, std::uint64_t& offset,
                               std::string& error) const {
    // `zip_` has one current file at a time, so opening, asking and closing must not mix with a
    // whole read in Read.
    std::lock_guard<std::mutex> lock(mutex_);
    if (auto it = offsets_.find(entry); it != offsets_.end()) {
        offset = it->second;
        return true;
    }
    unzFile zip = static_cast<unzFile>(zip_);
    if (const int code = OpenEntry(zip, e); code != UNZ_OK) {
        error = Describe(entry) + ": " + ZipReason(code);
        return false;
    }
    // Asked before any byte is read, the stream position is that of the entry's first byte of
    // data, past the local header.
    offset = unzGetCurrentFileZStreamPos64(zip);
    unzCloseCurrentFile(zip);
    offsets_[entry] = offset;
    return true;
}

AssetText ArchiveAssets::Read(const std::string& entry) const {
    AssetText out;
    const Entry* e = Find(entry, out.error);
    if (e == nullptr) return out;
    if (e->stored) {
        // This way must come before the lock below: Open calls DataOffset, which takes the same
        // mutex, and std::mutex cannot be taken twice by one thread.
        std::string error;
        auto s = Open(entry, error);
        if (!s) {
            out.error = std::move(error);
            return out;
        }
        out.text.resize(static_cast<std::size_t>(e->size));
        // One read from 0 to the end makes the stream check the whole sum, so the error must be
        // looked at even when all the bytes came.
        if (s->Read(out.text.data(), out.text.size()) != out.text.size() || !s->error().empty()) {
            out.text.clear();
            out.error = Describe(entry) + ": " + s->error();
            return out;
        }
        out.ok = true;
        return out;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    unzFile zip = static_cast<unzFile>(zip_);
    int code = OpenEntry(zip, *e);
    if (code == UNZ_OK) {
        out.text.resize(static_cast<std::size_t>(e->size));
        std::size_t done = 0;
        while (code == UNZ_OK && done < out.text.size()) {
            const unsigned want =
                static_cast<unsigned>(std::min<std::size_t>(out.text.size() - done, 1u << 30));
            const int n = unzReadCurrentFile(zip, out.text.data() + done, want);
            // 0 bytes before the listed size is damage too, and must become an error code or the
            // loop would never end.
            if (n <= 0) code = n < 0 ? n : Z_DATA_ERROR;
            done += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        // Read to its end, so the close checks the whole entry's sum.
        char past;
        if (code == UNZ_OK && unzReadCurrentFile(zip, &past, 1) != 0) code = Z_DATA_ERROR;
        const int closed = unzCloseCurrentFile(zip);
        if (code == UNZ_OK) code = closed;
    }
    if (code != UNZ_OK) {
        out.text.clear();
        out.error = Describe(entry) + ": " + ZipReason(code);
        return out;
    }
    out.ok = true;
    return out;
}

std::unique_ptr<AssetStream> ArchiveAssets::Open(const std::string& entry,
                                                 std::string& error) const {
    const Entry* e = Find(entry, error);
    if (e == nullptr) return nullptr;
    if (e->stored) {
        std::uint64_t offset = 0;
        if (!DataOffset(entry, *e, offset, error)) return nullptr;
        return std::make_unique<StoredStream>(file_, offset, *e);
    }
    // A compressed entry inflates through a handle of its own, so streams on other threads
    // (the music) never wait for one another.
    unzFile zip = OpenZip(location());
    if (zip == nullptr) {
        error = Describe(entry) + ": " + OpenFailure(location());
        return nullptr;
    }
    // Until the stream takes it, the handle is ours to close.
    if (const int code = OpenEntry(zip, *e); code != UNZ_OK) {
        unzClose(zip);
        error = Describe(entry) + ": " + ZipReason(code);
        return nullptr;
    }
    return std::make_unique<ArchiveStream>(zip, *e);
}

bool ArchiveAssets::Exists(const std::string& entry) const {
    return IsAssetEntryName(entry) && index_->entries.contains(entry);
}

// The map is sorted, so names with the same prefix lie together: for "tables/" the walk starts at
// "tables/a" and stops at "textures/b". An empty prefix lists everything.
std::vector<std::string> ArchiveAssets::List(const std::string& prefix) const {
    std::vector<std::string> out;
    for (auto it = index_->entries.lower_bound(prefix); it != index_->entries.end(); ++it) {
        if (!it->first.starts_with(prefix)) break;
        out.push_back(it->first);
    }
    return out;
}

std::optional<AssetStamp> ArchiveAssets::Stamp(const std::string& entry) const {
    auto it = index_->entries.find(entry);
    if (it == index_->entries.end()) return std::nullopt;
    // The check sum stands where a folder puts its time, so new content of the same size normally
    // gets another stamp as well.
    return AssetStamp{it->second.size, it->second.crc};
}

}  // namespace engine

// The asset sources: a folder and a zip archive read alike, entry names, streams that seek, and
// messages naming the archive and the entry when one is missing or damaged.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/platform/AssetSource.h"
#include "engine/platform/FolderAssets.h"
#ifdef PLUGBOARD_ARCHIVE_ASSETS
#include "engine/platform/ArchiveAssets.h"
#include "tests/support/ZipWriter.h"
#endif

namespace {

namespace fs = std::filesystem;

// Checks that shipped entries read the same from a folder and from a zip archive, and that
// failures say where they happened. Tests build their input in a temporary folder that is deleted
// when its owner goes out of scope, so sources and streams over it are used within that scope.
// Archives are written with an "assets/" prefix on entry names, while reads ask without it.
// Reading ends in the same way at the end of data and on damage, so the damage test also looks at
// the stream's error. The archive tests are built only when the matching macros are defined.
class TempDir {
public:
    TempDir() {
        // The process id keeps test programs running side by side apart; the counter keeps folders
        // within one program apart.
        static int n = 0;
        path_ = fs::temp_directory_path() /
                ("plugboard-assets-" + std::to_string(getpid()) + "-" + std::to_string(n++));
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code the removal reports failure instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    // Returns a string rather than a path so a test can append message text: dir / "a" + ": x"
    // groups as (dir / "a") + ": x".
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    void Write(const std::string& name, const std::string& bytes) const {
        // Names may hold folders, such as "sprites/ui/a.png", and opening a file for writing does
        // not create its parents.
        fs::create_directories((path_ / name).parent_path());
        // The unnamed stream is closed at the end of this statement, so the bytes are in the file
        // before the caller opens it.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
    }

private:
    fs::path path_;
};

#ifdef PLUGBOARD_ARCHIVE_ASSETS
// Bytes no compressor shortens much, with a pattern to tell one place from another.
std::string Noise(std::size_t n) {
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string s(n, '\0');
    // One byte in three is random; the other two carry i / 977, which steps from 0 to 1 at 977
    // and, cut to a byte, starts again from 0 at 250,112.
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i % 3 == 0 ? random() : i / 977);
    return s;
}

// Reads pieces of at most chunk bytes until Read returns 0. Only the first n bytes of a piece are
// kept, because a short read leaves older bytes behind them. Zero also comes back when reading
// fails, so a caller who cares must check the stream's error afterwards. A chunk of 0 would yield
// nothing.
std::string ReadAll(engine::AssetStream& s, std::size_t chunk) {
    std::string out, piece(chunk, '\0');
    while (std::size_t n = s.Read(piece.data(), chunk))
        out.append(piece, 0, n);
    return out;
}
#endif

TEST(AssetSourceTest, EntryNamesAreRelativeAndStayInside) {
    for (const char* good : {"tables/level_config.json", "a", "a.b/c-d_e.png"})
        EXPECT_TRUE(engine::IsAssetEntryName(good)) << good;
    // A name is refused for its form alone: empty, starting or ending with a slash, holding an
    // empty, "." or ".." part, or using a backslash.
    for (const char* bad :
         {"", "/tables/level_config.json", "../secret", "a/../../b", "a//b", "a/./b", "a/", "a\\b"})
        EXPECT_FALSE(engine::IsAssetEntryName(bad)) << bad;
}

TEST(AssetSourceTest, AFolderReadsListsAndNamesItsFiles) {
    TempDir dir;
    dir.Write("tables/level_config.json", "{}");
    dir.Write("sprites/ui/a.png", "A");
    dir.Write("sprites/ui/b.png", "B");
    dir.Write("sprites/cell.png", "C");
    const engine::FolderAssets assets(dir.path().string());
    EXPECT_EQ(assets.Read("tables/level_config.json").text, "{}");
    EXPECT_TRUE(assets.Exists("sprites/cell.png"));
    EXPECT_FALSE(assets.Exists("sprites")) << "a folder is no entry";
    // The argument is a prefix of the entry name, not a folder: "sprites/c" below finds
    // "sprites/cell.png". The comparison is of whole vectors, so the order of the names counts
    // too.
    EXPECT_EQ(assets.List("sprites/ui/"),
              (std::vector<std::string>{"sprites/ui/a.png", "sprites/ui/b.png"}));
    EXPECT_EQ(assets.List("sprites/c"), (std::vector<std::string>{"sprites/cell.png"}));
    EXPECT_TRUE(assets.List("nothing/").empty());

    const engine::AssetText missing = assets.Read("tables/other.json");
    EXPECT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, dir / "tables/other.json" + ": no such file");
    EXPECT_FALSE(assets.Read("/etc/passwd").ok);
    // This path climbs out and comes back to a file that does exist, so the refusal must come from
    // the name and not from a failed open.
    EXPECT_FALSE(assets.Read("../" + dir.path().filename().string() + "/sprites/cell.png").ok);
}

TEST(AssetSourceTest, TheKindOfSourceFollowsThePath) {
    TempDir dir;
    dir.Write("a.txt", "folder");
    EXPECT_EQ(engine::OpenAssets(dir.path().string())->Read("a.txt").text, "folder");
    // A file, or a missing path that says it is an archive, is read as one.
    dir.Write("plain", "not a zip");
    // One path exists without being a zip and the other does not exist at all; both must still
    // give a source whose Read reports the failure.
    for (const std::string& archive : {dir / "plain", dir / "gone.zip"}) {
        const engine::AssetText t = engine::OpenAssets(archive)->Read("a.txt");
        EXPECT_FALSE(t.ok);
        EXPECT_EQ(t.error.rfind(archive + ": a.txt: ", 0), 0u) << t.error;
    }
}

#ifdef PLUGBOARD_ASSETS_ARCHIVE

// The shipped assets packed as a phone's archive read as the folder does, entry for entry and
// byte for byte, whole and as streams.
TEST(AssetSourceTest, TheArchiveHoldsTheSameBytesAsTheFolderForEveryShippedEntry) {
    const engine::FolderAssets folder(PLUGBOARD_ASSETS_DIR);
    const auto archive = engine::OpenAssets(PLUGBOARD_ASSETS_ARCHIVE);
    const std::vector<std::string> entries = folder.List("");
    // Two empty lists would agree and the loop would check nothing, so a wrong folder has to stop
    // the test here.
    ASSERT_GT(entries.size(), 100u);
    EXPECT_EQ(archive->List(""), entries);
    for (const std::string& e : entries) {
        SCOPED_TRACE(e);
        const engine::AssetText want = folder.Read(e), got = archive->Read(e);
        ASSERT_TRUE(want.ok) << want.error;
        ASSERT_TRUE(got.ok) << got.error;
        ASSERT_EQ(got.text, want.text);
        ASSERT_TRUE(archive->Exists(e));
        ASSERT_EQ(archive->Stamp(e)->size, want.text.size());
    }
    std::string error;
    auto music = archive->Open("sounds/bgm.wav", error);
    ASSERT_NE(music, nullptr) << error;
    // Reading in pieces of 1000 bytes checks that nothing is lost or doubled where one piece meets
    // the next, which the whole reads above cannot show.
    EXPECT_EQ(ReadAll(*music, 1000), folder.Read("sounds/bgm.wav").text);
}

#endif

#ifdef PLUGBOARD_ARCHIVE_ASSETS

// A stream of a deflated entry goes back by starting the entry again; either way it reads the
// bytes at the place it was sent to.
TEST(AssetSourceTest, AnArchiveStreamSeeksBothWaysInStoredAndDeflatedEntries) {
    TempDir dir;
    const std::string bytes = Noise(300'000);
    // The same bytes go in twice, the last field choosing deflated (true) or stored (false), so
    // both ways of reading face the same expectations.
    testsupport::WriteZip(dir / "a.zip", {{"assets/sounds/deflated.wav", bytes, true},
                                          {"assets/sounds/stored.wav", bytes, false}});
    const engine::ArchiveAssets archive(dir / "a.zip");
    ASSERT_EQ(archive.broken(), "");
    for (const char* entry : {"sounds/deflated.wav", "sounds/stored.wav"}) {
        SCOPED_TRACE(entry);
        std::string error;
        auto s = archive.Open(entry, error);
        ASSERT_NE(s, nullptr) << error;
        EXPECT_EQ(s->Size(), bytes.size());
        EXPECT_EQ(ReadAll(*s, 4096), bytes);
        // The stream stands at its end when this starts, so 250,000 is already a step back. The
        // first read at 10 leaves it at 110, so the second 10 goes back again; 299,999 is the last
        // byte, and 123,457 is a jump forward from near the start.
        for (std::uint64_t at : {250'000ull, 10ull, 10ull, 299'999ull, 0ull, 123'457ull}) {
            ASSERT_TRUE(s->Seek(at));
            EXPECT_EQ(s->Tell(), at);
            std::string piece(100, '\0');
            // Cut to the count really read: at 299,999 that is one byte, and substr clips the
            // expected text to one byte as well.
            piece.resize(s->Read(piece.data(), piece.size()));
            EXPECT_EQ(piece, bytes.substr(at, 100)) << "at " << at;
        }
        // The end itself is a valid place, where Read gives 0; one past it is refused.
        EXPECT_FALSE(s->Seek(bytes.size() + 1));
        EXPECT_TRUE(s->Seek(bytes.size()));
        char c;
        EXPECT_EQ(s->Read(&c, 1), 0u);
    }
}

// What cannot be read names the archive and the entry, then says why; a damaged entry leaves
// the others readable.
TEST(AssetSourceTest, AMissingEntryOrADamagedArchiveNamesArchiveAndEntry) {
    TempDir dir;
    const std::string table = "tables/level_config.json";
    const std::string level(Noise(20'000));
    testsupport::WriteZip(dir / "good.zip",
                          {{"assets/" + table, "{\"keys\": []}"}, {"assets/levels/big", level}});
    std::ifstream in(dir / "good.zip", std::ios::binary);
    const std::string zip(std::istreambuf_iterator<char>(in), {});
    // A zip keeps its directory of entries at the end, so the first half has entry data but
    // nothing to find it by.
    dir.Write("cut.zip", zip.substr(0, zip.size() / 2));
    dir.Write("text.zip", "these are not the bytes of a zip archive");
    testsupport::WriteZip(dir / "root.zip", {{table, "{}"}});
    // Flip bytes in the middle of the deflated level's data (the table stays sound).
    std::string flipped = zip;
    // The first match is the name in the entry's own header, just before its data; the directory's
    // copy comes later. 17 is the length of that name, so the offset counts from its end and must
    // be changed along with it.
    const std::size_t at = flipped.find("assets/levels/big") + 17 + 10'000;
    for (std::size_t i = at; i < at + 64; ++i)
        flipped[i] = static_cast<char>(~flipped[i]);
    dir.Write("flipped.zip", flipped);
    // And in a stored entry, which is read without minizip: its check sum tells.
    testsupport::WriteZip(dir / "stored.zip", {{"assets/sounds/big.wav", level, false}});
    std::ifstream storedIn(dir / "stored.zip", std::ios::binary);
    std::string stored(std::istreambuf_iterator<char>(storedIn), {});
    // 21 is again the length of the name. One changed bit in a stored entry leaves its length and
    // layout as they were, so only the check sum can show it.
    stored[stored.find("assets/sounds/big.wav") + 21 + 5'000] ^= 0x20;
    dir.Write("stored-flipped.zip", stored);

    struct Case {
        std::string archive, entry, reason;
    };
    const std::vector<Case> cases = {
        {dir / "good.zip", "tables/other.json", "no such entry"},
        {dir / "good.zip", "/" + table, "no such entry"},
        {dir / "gone.zip", table, "cannot open the archive: no such file"},
        {dir / "cut.zip", table, "not a zip archive, or cut short"},
        {dir / "text.zip", table, "not a zip archive, or cut short"},
        {dir / "root.zip", table, "holds nothing under \"assets/\""},
        {dir / "flipped.zip", "levels/big", "damaged"},
        {dir / "stored-flipped.zip", "sounds/big.wav", "damaged: its check sum does not match"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive + " " + c.entry);
        // Opening a bad archive must not throw: the source is built anyway, and each Read or Open
        // then tells the reason.
        const engine::ArchiveAssets archive(c.archive);
        const engine::AssetText t = archive.Read(c.entry);
        EXPECT_FALSE(t.ok);
        EXPECT_TRUE(t.text.empty());
        const std::string named = c.archive + ": " + c.entry + ": ";
        EXPECT_EQ(t.error.rfind(named, 0), 0u) << t.error;
        // The search starts behind the archive and entry names, so a word in the path cannot pass
        // for the reason.
        EXPECT_NE(t.error.find(c.reason, named.size()), std::string::npos) << t.error;
        std::string error;
        auto s = archive.Open(c.entry, error);
        if (s != nullptr) {  // a damaged entry opens; its reading fails
            EXPECT_NE(ReadAll(*s, 4096), level);
            EXPECT_NE(s->error().find("damaged"), std::string::npos);
        } else {
            EXPECT_EQ(error.rfind(named, 0), 0u) << error;
        }
    }
    // The same damaged archive still gives its other entry, and the two unflipped archives give
    // the full level, so the failures above come from the flipped bytes and not from how the
    // archives were written.
    EXPECT_EQ(engine::ArchiveAssets(dir / "flipped.zip").Read(table).text, "{\"keys\": []}");
    EXPECT_EQ(engine::ArchiveAssets(dir / "good.zip").Read("levels/big").text, level);
    EXPECT_EQ(engine::ArchiveAssets(dir / "stored.zip").Read("sounds/big.wav").text, level);
}

#endif

}  // namespace

// Drives the sprite and sound generators over the asset folder's own lists.
#include "tools/assetgen/AssetGen.h"

#include <future>
#include <vector>

#include "engine/platform/AssetSource.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/Skeletons.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Sprites.h"
#include "tools/assetgen/Synth.h"

namespace assetgen {
namespace {

// A sprite's name is a path under sprites/: relative, with no way out of the folder.
bool InsideItsFolder(const std::string& name) {
    // Subfolders are allowed, so "ui/button" passes. The two dots are looked for anywhere in the
    // name, so "a..b" is refused along with "../a". The empty test must come first, because
    // name[0] is read next.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos;
}

[[noreturn]] void Refuse(const engine::AssetSource& assets, const std::string& entry,
                         const std::string& where, const std::string& what) {
    throw scene::AssetError(assets.Describe(entry) + ": " + where + ": " + what);
}

}  // namespace

// Pieces keep the order of the loaded list, and that order matters: GenerateSprites picks each
// piece's colour by its index. The index in an error message counts from 0.
std::vector<scene::PieceTemplateData> ReadPieces(const std::string& assetsDir) {
    const auto assets = engine::OpenAssets(assetsDir);
    std::vector<scene::PieceTemplateData> pieces = scene::LoadPieceTemplates(*assets);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!InsideItsFolder(pieces[i].sprite)) {
            Refuse(*assets, "pieces.json", "piece template " + std::to_string(i),
                   "\"sprite\" must be a relative sprite name");
        }
    }
    return pieces;
}

std::vector<scene::SoundRecordData> ReadSounds(const std::string& assetsDir) {
    const auto assets = engine::OpenAssets(assetsDir);
    std::vector<scene::SoundRecordData> records = scene::LoadSoundRecords(*assets);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const scene::SoundRecordData& r = records[i];
        const std::string where = "sound " + std::to_string(i);
        // GenerateSounds appends the clip straight to the sounds folder, so unlike a sprite name
        // it may not hold a slash at all.
        if (r.clip.empty() || r.clip.find('/') != std::string::npos)
            Refuse(*assets, "sounds/sounds.json", where, "\"clip\" must be a file name");
        // The condition is written as a negated range so that NaN, which fails every comparison,
        // is refused too. Exactly 300 passes and 0 does not.
        if (!(r.length > 0 && r.length <= 300))
            Refuse(*assets, "sounds/sounds.json", where, "\"length\" must be a number of seconds");
    }
    return records;
}

void GenerateSprites(const std::string& assetsDir, std::ostream& log) {
    // The piece list is read and checked before anything is rendered, so a bad entry throws before
    // any file is written.
    const std::vector<scene::PieceTemplateData> pieces = ReadPieces(assetsDir);
    auto jobs = FixedSprites();
    for (auto& job : SkeletonSprites())
        jobs.push_back(std::move(job));
    for (auto& job : UiSprites())
        jobs.push_back(std::move(job));
    std::vector<std::string> pieceNames;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const scene::PieceTemplateData piece = pieces[i];
        const Color color = PieceColor(static_cast<int>(i));
        // The job runs later on another thread, so it holds its own copies of the template and the
        // colour; a reference to either would outlive this pass of the loop.
        jobs.push_back({piece.sprite, [piece, color] { return RenderPiece(piece, color); }});
        pieceNames.push_back(piece.name);
    }
    // Sprites are independent, so they render side by side; the bytes do not depend on order.
    std::vector<std::future<std::vector<std::uint8_t>>> encoded;
    for (const auto& job : jobs) {
        encoded.push_back(
            std::async(std::launch::async, [render = job.second] { return EncodePng(render()); }));
    }
    const std::string dir = assetsDir + "/sprites/";
    // encoded[i] belongs to jobs[i], so waiting in list order keeps files and log lines in that
    // order whichever thread ends first. get() rethrows what a render threw; files already written
    // then stay, and the remaining futures wait for their threads as they are destroyed.
    for (size_t i = 0; i < jobs.size(); ++i) {
        WriteFileBytes(dir + jobs[i].first + ".png", encoded[i].get());
        log << "sprites/" << jobs[i].first << ".png\n";
    }
    WriteFileText(dir + "palette.json", PaletteJson(pieceNames));
    log << "sprites/palette.json\n";
    GenerateSkeletons(assetsDir, log);
}

void GenerateSounds(const std::string& assetsDir, std::ostream& log) {
    const std::vector<scene::SoundRecordData> records = ReadSounds(assetsDir);
    std::vector<std::future<std::vector<std::uint8_t>>> encoded;
    for (const scene::SoundRecordData& record : records) {
        encoded.push_back(
            std::async(std::launch::async, [record] { return EncodeRecord(record); }));
    }
    for (size_t i = 0; i < records.size(); ++i) {
        // The clip name carries its own extension, as none is added here. An exception from
        // EncodeRecord, such as a loop too short for the tune, surfaces at this get().
        WriteFileBytes(assetsDir + "/sounds/" + records[i].clip, encoded[i].get());
        log << "sounds/" << records[i].clip << "\n";
    }
}

}  // namespace assetgen

// Drives the sprite and sound generators over the asset folder's own lists.
#include "tools/assetgen/AssetGen.h"

#include <future>
#include <vector>

#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Png.h"
#include "tools/assetgen/Skeletons.h"
#include "tools/assetgen/Sounds.h"
#include "tools/assetgen/Sprites.h"
#include "tools/assetgen/Synth.h"

namespace assetgen {

// Turns the asset lists into files in two steps: start one task per sprite or sound, then collect
// the results in list order and write them from the calling thread. The tasks hand back bytes, so
// files and log lines keep a fixed order whichever task ends first. encoded[i] belongs to entry i
// of its list, so neither list may change between the two loops.
void GenerateSprites(const std::string& assetsDir, std::ostream& log) {
    const std::vector<PieceTemplate> pieces = LoadPieceTemplates(assetsDir + "/pieces.json");
    auto jobs = FixedSprites();
    for (auto& job : SkeletonSprites())
        jobs.push_back(std::move(job));
    for (auto& job : UiSprites())
        jobs.push_back(std::move(job));
    std::vector<std::string> pieceNames;
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The job keeps its own copies of template and colour, since it runs on another thread
        // after this pass of the loop has ended.
        const PieceTemplate piece = pieces[i];
        const Color color = PieceColor(static_cast<int>(i));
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
    for (size_t i = 0; i < jobs.size(); ++i) {
        // get() waits for this sprite and rethrows what its task threw, so a failure ends the run
        // with the earlier files already written.
        WriteFileBytes(dir + jobs[i].first + ".png", encoded[i].get());
        log << "sprites/" << jobs[i].first << ".png\n";
    }
    WriteFileText(dir + "palette.json", PaletteJson(pieceNames));
    log << "sprites/palette.json\n";
    GenerateSkeletons(assetsDir, log);
}

void GenerateSounds(const std::string& assetsDir, std::ostream& log) {
    const std::vector<SoundRecord> records = LoadSoundRecords(assetsDir + "/sounds/sounds.json");
    std::vector<std::future<std::vector<std::uint8_t>>> encoded;
    for (const SoundRecord& record : records) {
        encoded.push_back(
            std::async(std::launch::async, [record] { return EncodeRecord(record); }));
    }
    for (size_t i = 0; i < records.size(); ++i) {
        // The clip name is used as it is; unlike a sprite name, it gets no extension here.
        WriteFileBytes(assetsDir + "/sounds/" + records[i].clip, encoded[i].get());
        log << "sounds/" << records[i].clip << "\n";
    }
}

}  // namespace assetgen

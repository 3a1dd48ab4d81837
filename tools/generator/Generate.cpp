// The seed search over the shipped curve (batches of seeds across threads) and the files.
#include "tools/generator/Generate.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <thread>

#include "scene/AssetFiles.h"

namespace generator {
namespace {

// Replaces the whole file. Binary mode keeps each newline a single byte on Windows too, so the
// same levels give the same bytes whatever the platform.
void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + path.string());
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

// Walks the curve in order and carries the signatures of finished levels along, so an earlier
// level claims its layout and a later one has to differ from it. The first level that cannot be
// met throws, so a caller never receives a partial set.
std::vector<Level> Generate(const Templates& templates, const std::vector<SeedRecord>* seeds,
                            std::ostream* log) {
    std::vector<Level> out;
    std::set<std::string> signatures;
    for (const Recipe& r : Curve()) {
        std::optional<Level> found;
        if (seeds != nullptr) {
            // Records may come in any order, and records for ids outside the curve are ignored. If
            // an id is recorded twice, the first one counts.
            auto it = std::find_if(seeds->begin(), seeds->end(),
                                   [&](const SeedRecord& s) { return s.id == r.id; });
            if (it == seeds->end())
                throw std::runtime_error("no seed recorded for level " + std::to_string(r.id));
            found = Build(r, templates, it->seed);
            if (!found || !Rate(r, *found)) {
                throw std::runtime_error("the recorded seed of level " + std::to_string(r.id) +
                                         " no longer gives the level the curve asks for");
            }
            if (signatures.count(Signature(found->puzzle))) {
                throw std::runtime_error("level " + std::to_string(r.id) +
                                         " repeats an earlier level");
            }
        } else {
            // Seeds are tried in batches across threads; the lowest accepted seed of a batch
            // wins, so the choice does not depend on the number of threads.
            constexpr std::uint32_t kAttempts = 400'000, kBatch = 256;
            const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
            // The last batch starts at 399,872 and is still a full one, so offsets reach 400,127.
            // That stays below the 1,000,000 seeds set apart for each id: level 3 tries 3,000,000
            // to 3,400,127, and no two levels share a seed.
            for (std::uint32_t base = 0; base < kAttempts && !found; base += kBatch) {
                std::vector<std::optional<Level>> batch(kBatch);
                // Hands each index to exactly one thread. Workers therefore write to different
                // elements of the batch and need no lock.
                std::atomic<std::uint32_t> next{0};
                auto work = [&] {
                    for (std::uint32_t i = next++; i < kBatch; i = next++) {
                        const std::uint32_t seed =
                            static_cast<std::uint32_t>(r.id) * 1'000'000u + base + i;
                        std::optional<Level> candidate = Build(r, templates, seed);
                        if (candidate && Rate(r, *candidate)) batch[i] = std::move(candidate);
                    }
                };
                std::vector<std::thread> pool;
                for (unsigned t = 0; t < threads; ++t)
                    pool.emplace_back(work);
                // The workers hold references to the batch and the counter, so all of them must
                // have ended before the batch is read or goes out of scope.
                for (std::thread& t : pool)
                    t.join();
                // Repeats are sorted out here, on one thread, in seed order. If indexes 7 and 90
                // were accepted and 7 repeats an earlier level, 90 wins; if all of them repeat,
                // the next batch is tried.
                for (std::optional<Level>& candidate : batch) {
                    if (candidate && !signatures.count(Signature(candidate->puzzle))) {
                        found = std::move(candidate);
                        break;
                    }
                }
            }
            if (!found) throw std::runtime_error("no seed gives level " + std::to_string(r.id));
        }
        // The signature and the log line read the level, so both come before it is moved into the
        // result.
        signatures.insert(Signature(found->puzzle));
        if (log != nullptr) {
            *log << "level " << r.id << ": seed " << found->seed << ", " << found->rating.solutions
                 << (found->rating.capped ? "+" : "") << " solutions, " << found->rating.nodes
                 << " nodes, " << found->rating.layouts << " layouts, " << found->rating.fewestTurns
                 << " turns\n";
        }
        out.push_back(std::move(*found));
    }
    return out;
}

std::vector<SeedRecord> ParseSeeds(const std::string& text) {
    std::vector<SeedRecord> out;
    const nlohmann::json doc = nlohmann::json::parse(text);
    // Malformed text, a missing key or a value of the wrong type throws from the JSON library;
    // nothing is defaulted.
    for (const nlohmann::json& e : doc.at("levels")) {
        out.push_back({e.at("id").get<int>(), e.at("seed").get<std::uint32_t>()});
    }
    return out;
}

void WriteLevelFiles(const std::string& dir, const std::vector<Level>& levels) {
    namespace fs = std::filesystem;
    const fs::path root(dir);
    // Opening an output file does not create its folder, so the folders come first. Existing ones
    // are no error.
    fs::create_directories(root / "tables");
    fs::create_directories(root / "levels");
    WriteText(root / "tables" / "level_config.json", TableText(levels));
    for (const Level& l : levels)
        WriteText(scene::LevelTemplatePath(dir, l.id), LevelText(l));
}

void WriteFiles(const std::string& dir, const std::vector<Level>& levels) {
    namespace fs = std::filesystem;
    const fs::path root(dir);
    WriteLevelFiles(dir, levels);
    // A level file past the end would still be loaded by the game.
    for (int id = static_cast<int>(levels.size()) + 1;; ++id) {
        const fs::path stale = scene::LevelTemplatePath(dir, id);
        // Stops at the first missing number. With 50 levels written and old files 51 and 52
        // present, both are removed and the scan ends at 53.
        if (!fs::exists(stale)) break;
        fs::remove(stale);
    }
    WriteText(root / "levels" / "seeds.json", SeedsText(levels));
    WriteText(root / "levels" / "README.md", ReadmeText(levels));
}

}  // namespace generator

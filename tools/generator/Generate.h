// The seed search over the shipped curve and the level set's files on disk.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "game/levelgen/Generator.h"

namespace generator {

struct SeedRecord {
    int id = 0;
    std::uint32_t seed = 0;
};

// Without seeds: searches seeds per level from the curve's start. With seeds: rebuilds each
// level from its recorded seed (and fails if it no longer is what the curve asks for).
std::vector<Level> Generate(const Templates& templates, const std::vector<SeedRecord>* seeds,
                            std::ostream* log);

std::vector<SeedRecord> ParseSeeds(const std::string& text);
// Writes tables/level_config.json, levels/level_NNN.json, levels/seeds.json and
// levels/README.md under dir.
void WriteFiles(const std::string& dir, const std::vector<Level>& levels);
// Only the table and the level files (for levels that are not the shipped set).
void WriteLevelFiles(const std::string& dir, const std::vector<Level>& levels);

}  // namespace generator

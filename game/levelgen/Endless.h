// Levels past the shipped fifty: one made on the device from a seed and a difficulty step,
// proven by the solver before it is shown, the same on every platform; and the daily puzzle,
// one a day from the date.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "game/levelgen/Generator.h"

namespace generator {

// What step `step` (1, 2, ...) of endless asks for. It starts a little below the shipped
// finale and climbs: pieces, stacking, walls, plugs that do not fit, the search depth asked
// for, fewer layouts that solve it. Past step 500 it stays at step 500's.
Recipe EndlessRecipe(int step);

// The seed of endless step `step`: the same for every player, so two can compare a step.
std::uint32_t EndlessSeed(int step);

// A calendar date, as the device's local clock gives it.
struct CivilDate {
    int year = 2000, month = 1, day = 1;
    bool operator==(const CivilDate&) const = default;
};

// "YYYY-MM-DD", a real date of the years 2000 to 9999; none otherwise.
std::optional<CivilDate> ParseDate(const std::string& text);
std::string DateText(const CivilDate& date);
// Days since 1970-01-01 (integer arithmetic only).
int DaysFromCivil(const CivilDate& date);
// 0 Monday .. 6 Sunday.
int Weekday(const CivilDate& date);
// YYYYMMDD as one number, what the saved record keeps.
int DateNumber(const CivilDate& date);

// The daily puzzle's seed and step: from the date alone. The step follows the week, easiest on
// Monday and hardest on Sunday, and grows slowly over the years.
std::uint32_t DailySeed(const CivilDate& date);
int DailyStep(const CivilDate& date);

// The seed as the game screen shows it: eight hexadecimal digits.
std::string SeedText(std::uint32_t seed);

// How many candidates a level of the step looks at before it takes the best one seen (6 at
// step 1 up to 26 from step 500).
int EndlessAttempts(int step);

// The level of step `step` from `seed`: candidates are built from sub-seeds of it and rated by
// the solver; the first that meets the step's asks is taken, else the hardest of them.
// Every candidate is proven (the solver finds a solution, and the level's own solution plays
// through in tray order), so the result always can be won by its hint. `id` is what its files
// will be called. Throws std::invalid_argument for a template name the pieces do not have.
Level MakeLevel(int step, std::uint32_t seed, const Templates& templates, int id = 1);

// A set of made levels as one text: the level table, then each level file in turn. What the
// platforms compare, by its FNV-1a hash, to show a seed makes the same level everywhere.
std::string MadeSetText(const std::vector<Level>& levels);
std::uint64_t HashText(const std::string& text);
// The hash of endless steps 1 to `steps`, each from its own step's seed, numbered from 1.
std::uint64_t EndlessSetHash(const Templates& templates, int steps);

}  // namespace generator

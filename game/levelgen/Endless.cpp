// Endless and daily levels: the step's recipe, seeds from steps and dates, and the choice among
// a few proven candidates. Integers only, so every platform makes the same level.
#include "game/levelgen/Endless.h"

#include <algorithm>
#include <stdexcept>

namespace generator {
namespace {

constexpr int kTopStep = 500;
// Board states the solver may expand for one candidate, and for all of a level's candidates:
// what bounds the time a level takes, the same on every machine.
constexpr std::uint64_t kCandidateNodes = 30'000;
constexpr std::uint64_t kNodesPerAttempt = 10'000;
// Solutions counted per candidate: past this many it is too open to be a step's level anyway.
constexpr int kCountedSolutions = 200;
// Tries past kEndlessAttempts when none was built or proven yet.
constexpr int kMoreAttempts = 200;

// A 32-bit mix (murmur3's finaliser) of two numbers.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
    std::uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u + (a << 6) + (a >> 2));
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

const std::vector<std::string> kMixedPool = {"2x1",   "2x2",   "3x1",   "3x2",   "2x2_L",
                                             "3x2_L", "3x2_T", "3x2_S", "3x2_J", "3x2_Z"};
// Six pieces in two tray rows, each turned either way: nothing longer than three.
const std::vector<std::string> kLargePool = {"2x1",   "3x1",   "3x2",   "2x2",   "2x2_L", "3x2_T",
                                             "3x2_S", "3x2_L", "3x2_Z", "3x2_J", "2x1",   "3x1"};

struct Pick {
    std::optional<Level> level;
    // What makes one candidate better than another: proven completely (every solution
    // counted), then how hard it is: a deep search with few layouts that solve it (a layout
    // count within the step's ask counts as the ask).
    int complete = 0;
    std::uint64_t hardness = 0;
    bool Better(const Pick& o) const {
        if (complete != o.complete) return complete > o.complete;
        return hardness > o.hardness;
    }
};

}  // namespace

Recipe EndlessRecipe(int step) {
    const int s = std::clamp(step, 1, kTopStep);
    Recipe r;
    r.id = s;
    r.pieces = s <= 10 ? 5 : 6;
    r.templates = s <= 10 ? kMixedPool : kLargePool;
    r.plugKinds = r.socketKinds = kDoubleBit | kTripleBit | kCrossBit;
    r.stackPercent = 60 + s * 30 / kTopStep;
    r.walls = 3 + s / 125 + s % 2;
    r.multiPlug = 1 + s / 170;
    r.decoys = s % 3;
    r.maxSolutions = 40 - s * 32 / kTopStep;
    r.minNodes = 1000 + static_cast<std::uint64_t>(s) * 16;
    r.maxNodes = kCandidateNodes;
    return r;
}

int EndlessAttempts(int step) {
    return 6 + std::clamp(step, 1, kTopStep) / 25;
}

std::uint32_t EndlessSeed(int step) {
    return Mix(0x454E444Cu, static_cast<std::uint32_t>(step));
}

std::optional<CivilDate> ParseDate(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto digits = [&](std::size_t from, std::size_t n) -> int {
        int v = 0;
        for (std::size_t i = from; i < from + n; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const CivilDate d{digits(0, 4), digits(5, 2), digits(8, 2)};
    if (d.year < 2000 || d.month < 1 || d.month > 12 || d.day < 1) return std::nullopt;
    const bool leap = (d.year % 4 == 0 && d.year % 100 != 0) || d.year % 400 == 0;
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = kDays[d.month - 1] + (d.month == 2 && leap ? 1 : 0);
    if (d.day > last) return std::nullopt;
    return d;
}

std::string DateText(const CivilDate& d) {
    auto two = [](int v) {
        return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
    };
    return std::to_string(d.year) + "-" + two(d.month) + "-" + two(d.day);
}

int DaysFromCivil(const CivilDate& date) {
    // Howard Hinnant's days_from_civil.
    const int y = date.year - (date.month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int mp = (date.month + 9) % 12;
    const int doy = (153 * mp + 2) / 5 + date.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int Weekday(const CivilDate& date) {
    // 1970-01-01 was a Thursday (3 counting from Monday).
    return ((DaysFromCivil(date) % 7) + 7 + 3) % 7;
}

int DateNumber(const CivilDate& d) {
    return d.year * 10000 + d.month * 100 + d.day;
}

std::uint32_t DailySeed(const CivilDate& date) {
    return Mix(0x4441494Cu, static_cast<std::uint32_t>(DateNumber(date)));
}

int DailyStep(const CivilDate& date) {
    const int years = std::max(0, date.year - 2027);
    return std::min(kTopStep, 20 + Weekday(date) * 30 + years * 10);
}

std::string SeedText(std::uint32_t seed) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string s(8, '0');
    for (int i = 7; i >= 0; --i, seed >>= 4)
        s[static_cast<std::size_t>(i)] = kHex[seed & 15];
    return s;
}

Level MakeLevel(int step, std::uint32_t seed, const Templates& templates, int id) {
    const Recipe recipe = EndlessRecipe(step);
    Pick best;
    // Later steps look at more candidates for a hard one.
    const int attempts = EndlessAttempts(step);
    const std::uint64_t budget = kNodesPerAttempt * static_cast<std::uint64_t>(attempts);
    std::uint64_t spent = 0;
    for (int a = 0; a < attempts + kMoreAttempts; ++a) {
        if (a >= attempts && best.level) break;
        const std::uint32_t sub = Mix(seed, static_cast<std::uint32_t>(a));
        std::optional<Level> level = Build(recipe, templates, sub);
        if (!level) continue;
        solver::Options options;
        options.solutionCap = kCountedSolutions;
        // The last candidates of the budget get what is left of it.
        options.nodeCap = std::max<std::uint64_t>(
            1'000, std::min(recipe.maxNodes, budget > spent ? budget - spent : 0));
        const solver::Result r = solver::Solve(level->puzzle, options);
        spent += r.nodes;
        if (!r.solvable) continue;  // not proven within its share: never shown
        level->rating = {r.solutions, r.capped, r.nodes, r.layouts, r.fewestTurns};
        Pick pick;
        pick.complete = r.complete && !r.capped ? 1 : 0;
        const auto layouts = static_cast<std::uint64_t>(std::max(r.layouts, recipe.maxSolutions));
        pick.hardness = r.nodes * 16 / (layouts + 16);
        const bool meets =
            pick.complete && r.layouts <= recipe.maxSolutions && r.nodes >= recipe.minNodes;
        if (!best.level || pick.Better(best)) {
            pick.level = std::move(level);
            best = std::move(pick);
        }
        if ((meets || spent >= budget) && best.level) break;
    }
    if (!best.level) {
        // Nothing of this step could be built and proven from this seed: an easier step can.
        if (step <= 1) throw std::runtime_error("no level can be made from seed " + SeedText(seed));
        Level easier = MakeLevel(step / 2, Mix(seed, 0xEA51E5u), templates, id);
        easier.seed = seed;
        return easier;
    }
    Level out = std::move(*best.level);
    out.id = id;
    out.seed = seed;
    out.idea.clear();
    return out;
}

std::string MadeSetText(const std::vector<Level>& levels) {
    std::string text = TableText(levels);
    for (const Level& l : levels)
        text += LevelText(l);
    return text;
}

std::uint64_t HashText(const std::string& text) {
    std::uint64_t h = 0xCBF29CE484222325ull;
    for (const char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001B3ull;
    }
    return h;
}

std::uint64_t EndlessSetHash(const Templates& templates, int steps) {
    std::vector<Level> levels;
    for (int step = 1; step <= steps; ++step) {
        levels.push_back(
            MakeLevel(step, EndlessSeed(step), templates, static_cast<int>(levels.size()) + 1));
    }
    return HashText(MadeSetText(levels));
}

}  // namespace generator

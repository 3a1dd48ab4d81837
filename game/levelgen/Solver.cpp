// The board model and the search: depth first over (piece, turn, square), merging board states
// reached twice so that orders which lead to the same board are explored once.
#include "game/levelgen/Solver.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace solver {
namespace {

// A square's top cell in one byte: type in bits 0-1, kind in 2-3, facing in 4-5, and bit 6 set
// when the cell belongs to a piece (so the search can tell stacking from fixed sockets).
constexpr std::uint8_t kPieceBit = 0x40;
// No candidate index ever takes this value, because ModelOf refuses a piece with 255 or more
// places.
constexpr std::uint8_t kUnplaced = 0xFF;

// Masks each field to two bits and leaves the piece bit clear; the code that puts a piece down ORs
// it in afterwards.
std::uint8_t Encode(const Cell& c) {
    return static_cast<std::uint8_t>((c.type & 3) | ((c.kind & 3) << 2) | ((c.dir & 3) << 4));
}

Cell Decode(std::uint8_t b) {
    return {b & 3, (b >> 2) & 3, (b >> 4) & 3};
}

int TypeOf(std::uint8_t b) {
    return b & 3;
}

// fit[(plug kind/facing nibble) << 4 | (socket kind/facing nibble)]
const std::array<bool, 256>& FitTable() {
    // Built on the first call by asking PlugFits about all 256 pairs, so the search's innermost
    // test is a single lookup.
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int p = 0; p < 16; ++p) {
            for (int s = 0; s < 16; ++s) {
                // In each nibble the low two bits are the kind and the high two the facing, the
                // order Encode leaves once the type bits are shifted out.
                t[static_cast<std::size_t>(p << 4 | s)] = PlugFits(p & 3, p >> 2, s & 3, s >> 2);
            }
        }
        return t;
    }();
    return table;
}

// Shifting by 2 and masking with 15 drops both the type and the piece bit, so a placed socket and
// a fixed one look up the same entry. Kind 1 facing 2 encodes as 0x24 plus its type, giving nibble
// 9. The caller must already know that one byte is a plug and the other a socket.
bool FitsByte(std::uint8_t plug, std::uint8_t socket) {
    return FitTable()[static_cast<std::size_t>(((plug >> 2) & 15) << 4 | ((socket >> 2) & 15))];
}

int Square(int x, int y) {
    return x + y * kBoardSize;
}

// Random keys for the incremental hash of a search state.
struct Zobrist {
    std::array<std::array<std::uint64_t, 256>, kSquares> top;
    std::array<std::array<std::uint64_t, 256>, kMaxPieces> placed;
    Zobrist() {
        // The fixed seed gives the same keys on every run.
        std::mt19937_64 gen(0x5eed'b0a2dULL);
        for (auto& row : top)
            for (auto& v : row)
                v = gen();
        for (auto& row : placed)
            for (auto& v : row)
                v = gen();
    }
};

const Zobrist& Keys() {
    static const Zobrist z;
    return z;
}

// Every square's top and every piece's placement: equal keys have equal futures.
struct StateKey {
    std::array<std::uint8_t, kSquares + kMaxPieces> bytes;
    std::uint64_t hash;
    // Only the bytes decide equality. Two states whose hashes collide are still told apart, so a
    // collision costs time but never drops a state.
    bool operator==(const StateKey& o) const { return bytes == o.bytes; }
};

struct StateHash {
    std::size_t operator()(const StateKey& k) const { return static_cast<std::size_t>(k.hash); }
};

struct Candidate {
    std::uint8_t turns, x, y, count;
    std::uint32_t first;  // into PieceModel::squares / cells
};

// Every place one tray piece could take on an empty board, worked out once. The squares and cells
// lists run in parallel, and each candidate owns the stretch of count entries starting at first.
struct PieceModel {
    std::vector<Candidate> candidates;
    std::vector<std::uint8_t> squares;
    std::vector<std::uint8_t> cells;
    // Candidates with a plug on the square: only those can fit a socket there.
    std::array<std::vector<std::uint16_t>, kSquares> byPlugSquare;
    // Per candidate, the search's stampNow_ value when it was last looked at. A candidate with
    // several plugs is listed under several squares, and this stops it being tested twice in one
    // pass.
    std::vector<std::uint32_t> stamp;
};

// Lists places by turn, then y, then x. A piece 2 wide and 3 high has 6 * 5 = 30 places per turn,
// 120 over four turns. A piece too large for the board in every allowed turn gets none.
PieceModel ModelOf(const Piece& piece, bool allowTurns) {
    PieceModel m;
    for (int t = 0; t < (allowTurns ? 4 : 1); ++t) {
        const Piece turned = Turned(piece, t);
        for (int y = 0; y + turned.rows <= kBoardSize; ++y) {
            for (int x = 0; x + turned.columns <= kBoardSize; ++x) {
                Candidate c{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(x),
                            static_cast<std::uint8_t>(y),
                            static_cast<std::uint8_t>(turned.cells.size()),
                            static_cast<std::uint32_t>(m.squares.size())};
                // Taken before the push below, so it is the index this candidate is about to get.
                const auto index = static_cast<std::uint16_t>(m.candidates.size());
                for (std::size_t i = 0; i < turned.cells.size(); ++i) {
                    const int col = static_cast<int>(i) % turned.columns;
                    const int row = static_cast<int>(i) / turned.columns;
                    const int sq = Square(x + col, y + row);
                    m.squares.push_back(static_cast<std::uint8_t>(sq));
                    m.cells.push_back(Encode(turned.cells[i]));
                    if (turned.cells[i].type == kPlug) {
                        m.byPlugSquare[static_cast<std::size_t>(sq)].push_back(index);
                    }
                }
                m.candidates.push_back(c);
            }
        }
    }
    // The search stores a candidate index in one byte of placed_, where 0xFF means not placed.
    if (m.candidates.size() >= kUnplaced) throw std::invalid_argument("piece has too many places");
    m.stamp.assign(m.candidates.size(), 0);
    return m;
}

class Search {
public:
    Search(const Puzzle& puzzle, const Options& options) : options_(options) {
        n_ = static_cast<int>(puzzle.pieces.size());
        if (n_ > kMaxPieces) throw std::invalid_argument("too many pieces for the solver");
        for (const Piece& p : puzzle.pieces) {
            // ModelOf derives rows and columns from the cell index, so a cell count that disagrees
            // with the size would give wrong squares.
            if (p.columns < 1 || p.rows < 1 ||
                p.cells.size() != static_cast<std::size_t>(p.columns * p.rows)) {
                throw std::invalid_argument("piece cells do not match its size");
            }
            models_.push_back(ModelOf(p, options.allowTurns));
        }
        tops_.fill(Encode({}));
        for (const FixedCell& f : puzzle.fixed)
            tops_[static_cast<std::size_t>(Square(f.x, f.y))] = Encode(f.cell);
        placed_.fill(kUnplaced);
        const Zobrist& z = Keys();
        // Only the tops are hashed at the start. An unplaced piece adds nothing to the hash; Apply
        // mixes in its key when it goes on.
        for (int s = 0; s < kSquares; ++s)
            hash_ ^= z.top[static_cast<std::size_t>(s)][tops_[static_cast<std::size_t>(s)]];
        // Sized once for depths 0 to n_. Expand holds a reference into this vector while it
        // recurses, so it must not grow during the search.
        buffers_.resize(static_cast<std::size_t>(n_) + 1);
    }

    // Meant for one call per object, since the counts and sets build up in members. A puzzle
    // without pieces reaches Record at depth 0 and counts as solved, with one empty solution.
    Result Run() {
        seen_.reserve(1024);
        Expand(0);
        result_.solutions = static_cast<int>(solutions_.size());
        result_.layouts = static_cast<int>(looks_.size());
        result_.solvable = result_.solutions > 0;
        return result_;
    }

private:
    // Range needs no check because ModelOf lists only places wholly on the board. The loop goes on
    // after a fit is found, since a later cell may still lie over a wall or a plug, which rules
    // the place out.
    bool Valid(const PieceModel& m, const Candidate& c) const {
        bool fit = false;
        for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
            const std::uint8_t top = tops_[m.squares[k]];
            const int type = TypeOf(top);
            if (type == kWall || type == kPlug) return false;
            // Once one plug fits, only the wall and plug test above still matters for the
            // remaining cells.
            if (fit || type != kSlot || TypeOf(m.cells[k]) != kPlug) continue;
            if (!options_.allowStacking && (top & kPieceBit)) continue;
            if (FitsByte(m.cells[k], top)) fit = true;
        }
        return fit;
    }

    StateKey Key() const {
        StateKey k;
        std::memcpy(k.bytes.data(), tops_.data(), kSquares);
        std::memcpy(k.bytes.data() + kSquares, placed_.data(), kMaxPieces);
        k.hash = hash_;
        return k;
    }

    // Covers the squares and keeps the old tops in saved, in candidate cell order, for Undo. Blank
    // cells are written too, so they hide a socket beneath them. The caller must have checked the
    // place with Valid.
    void Apply(int piece, std::uint16_t index, std::array<std::uint8_t, kSquares>& saved) {
        const PieceModel& m = models_[static_cast<std::size_t>(piece)];
        const Candidate& c = m.candidates[index];
        const Zobrist& z = Keys();
        for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
            const std::size_t sq = m.squares[k];
            const std::uint8_t now = static_cast<std::uint8_t>(m.cells[k] | kPieceBit);
            saved[k - c.first] = tops_[sq];
            // XOR takes the old top's key out and puts the new one in, so the hash follows the
            // board without a rescan.
            hash_ ^= z.top[sq][tops_[sq]] ^ z.top[sq][now];
            tops_[sq] = now;
        }
        placed_[static_cast<std::size_t>(piece)] = static_cast<std::uint8_t>(index);
        hash_ ^= z.placed[static_cast<std::size_t>(piece)][index];
    }

    // Reverses Apply and must be given the same piece, index and saved array, last placed first
    // undone. XORing the same keys again cancels them, so the hash returns to its earlier value.
    void Undo(int piece, std::uint16_t index, const std::array<std::uint8_t, kSquares>& saved) {
        const PieceModel& m = models_[static_cast<std::size_t>(piece)];
        const Candidate& c = m.candidates[index];
        const Zobrist& z = Keys();
        for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
            const std::size_t sq = m.squares[k];
            hash_ ^= z.top[sq][tops_[sq]] ^ z.top[sq][saved[k - c.first]];
            tops_[sq] = saved[k - c.first];
        }
        placed_[static_cast<std::size_t>(piece)] = kUnplaced;
        hash_ ^= z.placed[static_cast<std::size_t>(piece)][index];
    }

    // Runs only when all n_ pieces are placed, so every index read from placed_ below is a real
    // candidate.
    void Record() {
        std::array<std::uint8_t, kMaxPieces> final{};
        std::copy(placed_.begin(), placed_.end(), final.begin());
        // Overlapping pieces put on in another order can leave different tops with the same
        // placements. Those are separate states to seen_ but one solution here.
        if (!solutions_.insert(final).second) return;
        // The look of the board: each piece's turned cells and squares, whichever piece it is.
        std::vector<std::string> pieces;
        int turns = 0;
        for (int p = 0; p < n_; ++p) {
            const PieceModel& m = models_[static_cast<std::size_t>(p)];
            const Candidate& c = m.candidates[placed_[static_cast<std::size_t>(p)]];
            turns += c.turns;
            std::string s;
            // Squares come in rising order whatever the turn, so equal looks give equal strings.
            // The cell byte includes the facing, so a turned piece matches only if its facings
            // also come out the same.
            for (std::uint32_t k = c.first; k < c.first + c.count; ++k) {
                s += static_cast<char>(m.squares[k]);
                s += static_cast<char>(m.cells[k]);
            }
            pieces.push_back(std::move(s));
        }
        // Sorting removes the tray order, so two alike pieces that swap places produce the same
        // look.
        std::sort(pieces.begin(), pieces.end());
        std::string look;
        for (const std::string& s : pieces)
            look += s;
        looks_.insert(std::move(look));
        // Turns are summed over the pieces: 1, 3 and 0 make 4. The starting value -1 means no
        // solution yet.
        if (result_.fewestTurns < 0 || turns < result_.fewestTurns) result_.fewestTurns = turns;
        // path_ holds the placements in the order they were made, so the first solution can be
        // replayed step by step.
        if (solutions_.size() == 1) result_.first = path_;
        // Tested after the insert, so the solution that reaches the cap is counted. The complete
        // flag is left alone here; only the node cap clears it.
        if (static_cast<int>(solutions_.size()) >= options_.solutionCap) {
            result_.capped = true;
            stop_ = true;
        }
    }

    // Tries every piece still in the tray at every valid place, then recurses. On return the tops,
    // placements, hash and path are as they were on entry, also when the search is stopping.
    void Expand(int depth) {
        // The call that goes over the cap is counted as well, so nodes then ends one above
        // nodeCap.
        if (++result_.nodes > options_.nodeCap) {
            result_.complete = false;
            stop_ = true;
            return;
        }
        if (depth == n_) {
            Record();
            return;
        }
        // Gathered once for all pieces at this depth. It stays right through the loops because
        // each Apply is undone before the next piece is tried.
        std::array<std::uint8_t, kSquares> sockets;
        int socketCount = 0;
        for (int s = 0; s < kSquares; ++s) {
            const std::uint8_t top = tops_[static_cast<std::size_t>(s)];
            if (TypeOf(top) != kSlot) continue;
            if (!options_.allowStacking && (top & kPieceBit)) continue;
            sockets[static_cast<std::size_t>(socketCount++)] = static_cast<std::uint8_t>(s);
        }
        std::vector<std::uint16_t>& valid = buffers_[static_cast<std::size_t>(depth)];
        for (int piece = 0; piece < n_; ++piece) {
            if (placed_[static_cast<std::size_t>(piece)] != kUnplaced) continue;
            // In tray order, depth d may place only piece d.
            if (options_.trayOrder && piece != depth) continue;
            PieceModel& m = models_[static_cast<std::size_t>(piece)];
            // A new stamp value makes all older marks stale without clearing them. Marks start at
            // 0 and this is raised before use, so an untouched candidate never looks visited.
            ++stampNow_;
            valid.clear();
            for (int i = 0; i < socketCount; ++i) {
                for (std::uint16_t index : m.byPlugSquare[sockets[static_cast<std::size_t>(i)]]) {
                    if (m.stamp[index] == stampNow_) continue;
                    m.stamp[index] = stampNow_;
                    if (Valid(m, m.candidates[index])) valid.push_back(index);
                }
            }
            // Candidates were gathered by socket square. Sorting restores the turn, y, x order, so
            // places with fewer turns are tried first and the order does not hang on where the
            // sockets lie.
            std::sort(valid.begin(), valid.end());
            // Deeper levels use their own buffers, so this list survives the recursion.
            for (std::size_t v = 0; v < valid.size(); ++v) {
                const std::uint16_t index = valid[v];
                std::array<std::uint8_t, kSquares> saved;
                Apply(piece, index, saved);
                // The state is marked before it is expanded. If pieces A and B do not overlap, A
                // then B and B then A give the same key, and the second arrival is skipped.
                if (seen_.insert(Key()).second) {
                    const Candidate& c = m.candidates[index];
                    path_.push_back({piece, c.turns, c.x, c.y});
                    Expand(depth + 1);
                    path_.pop_back();
                }
                Undo(piece, index, saved);
                // Checked after Undo, so every level puts the board back while the search unwinds.
                if (stop_) return;
            }
        }
    }

    // A reference, so the options must outlive the search; Solve keeps both within one call.
    const Options& options_;
    int n_ = 0;
    std::vector<PieceModel> models_;
    // Changed together with placed_ and hash_ in Apply and Undo; a change to one alone would break
    // the match between key and board.
    std::array<std::uint8_t, kSquares> tops_{};
    // Candidate index per piece, or kUnplaced while it is in the tray. Entries from n_ upwards
    // stay kUnplaced.
    std::array<std::uint8_t, kMaxPieces> placed_{};
    std::uint64_t hash_ = 0;
    std::uint32_t stampNow_ = 0;
    std::unordered_set<StateKey, StateHash> seen_;
    std::set<std::array<std::uint8_t, kMaxPieces>> solutions_;
    std::set<std::string> looks_;
    std::vector<Placement> path_;
    std::vector<std::vector<std::uint16_t>> buffers_;
    Result result_;
    bool stop_ = false;
};

}  // namespace

// Code 0 is a wall, 1 to 3 are sockets of that kind, and 4 to 6 are plugs of kind code - 3, so 5
// is a plug of kind 2. A direction outside 0 to 3 leaves facing 0.
Cell CellFromCodes(int tileCode, int dirCode) {
    Cell c;
    if (tileCode == 0) {
        c.type = kWall;
    } else if (tileCode >= 1 && tileCode <= 3) {
        c.type = kSlot;
        c.kind = tileCode;
    } else if (tileCode >= 4 && tileCode <= 6) {
        c.type = kPlug;
        c.kind = tileCode - 3;
    }
    if (dirCode >= 0 && dirCode <= 3) c.dir = dirCode;
    return c;
}

bool PlugFits(int plugKind, int plugDir, int socketKind, int socketDir) {
    // Down and up share an axis, as do left and right.
    const bool sameAxis = (plugDir & 1) == (socketDir & 1);
    constexpr int kCross = 3, kDouble = 1, kTriple = 2;
    // A lower kind fits a higher socket along the same axis, but not the reverse: plug 1 goes into
    // socket 2 with facings 0 and 2, while plug 2 does not go into socket 1. A cross socket takes
    // only a cross plug.
    if (sameAxis && socketKind != kCross && plugKind < socketKind) return true;
    if (plugKind != socketKind) return false;
    switch (plugKind) {
        case kDouble:
            return sameAxis;
        case kCross:
            return true;
        case kTriple:
            // Facings 0 and 2 share an axis yet do not fit here; a triple must face exactly the
            // same way.
            return plugDir == socketDir;
        default:
            return false;
    }
}

// Repeats single quarter turns. Negative counts wrap, so -1 makes three turns, and a multiple of 4
// returns the piece unchanged.
Piece Turned(const Piece& piece, int turns) {
    Piece p = piece;
    for (int t = 0; t < ((turns % 4) + 4) % 4; ++t) {
        Piece next;
        next.columns = p.rows;
        next.rows = p.columns;
        // The rightmost column becomes the bottom row, read from the bottom up. A row of A then B
        // turns into a column with B below A.
        for (int c = p.columns - 1; c >= 0; --c) {
            for (int r = 0; r < p.rows; ++r) {
                Cell cell = p.cells[static_cast<std::size_t>(c + r * p.columns)];
                cell.dir = (cell.dir + 1) % 4;
                next.cells.push_back(cell);
            }
        }
        p = std::move(next);
    }
    return p;
}

Board::Board(const std::vector<FixedCell>& fixed) {
    tops_.fill(Encode({}));
    for (const FixedCell& f : fixed)
        tops_[static_cast<std::size_t>(Square(f.x, f.y))] = Encode(f.cell);
}

// The piece bit is lost in decoding; TopIsPiece reports it.
Cell Board::Top(int x, int y) const {
    return Decode(tops_[static_cast<std::size_t>(Square(x, y))]);
}

bool Board::TopIsPiece(int x, int y) const {
    return (tops_[static_cast<std::size_t>(Square(x, y))] & kPieceBit) != 0;
}

// Expects the piece already turned, since it compares the columns and rows as given.
bool Board::InRange(const Piece& turned, int x, int y) {
    return x >= 0 && y >= 0 && x + turned.columns <= kBoardSize && y + turned.rows <= kBoardSize;
}

// The same rule as Search::Valid, worked out from a piece instead of a prepared candidate. Keep
// the two in step, or PlaysThrough may refuse a solution the search found.
bool Board::Fits(const Piece& turned, int x, int y, bool allowStacking) const {
    // Must come first, because the loop indexes tops_ without a check.
    if (!InRange(turned, x, y)) return false;
    bool fit = false;
    for (std::size_t i = 0; i < turned.cells.size(); ++i) {
        const int col = static_cast<int>(i) % turned.columns;
        const int row = static_cast<int>(i) / turned.columns;
        const std::uint8_t top = tops_[static_cast<std::size_t>(Square(x + col, y + row))];
        if (TypeOf(top) == kWall || TypeOf(top) == kPlug) return false;
        if (TypeOf(top) != kSlot || turned.cells[i].type != kPlug) continue;
        if (!allowStacking && (top & kPieceBit)) continue;
        if (FitsByte(Encode(turned.cells[i]), top)) fit = true;
    }
    return fit;
}

// Counts sockets of placed pieces too, and does not look for walls or plugs under the other cells,
// so a count above zero does not mean that Fits accepts the place.
int Board::FittingPlugs(const Piece& turned, int x, int y) const {
    int n = 0;
    for (std::size_t i = 0; i < turned.cells.size(); ++i) {
        const int col = static_cast<int>(i) % turned.columns;
        const int row = static_cast<int>(i) / turned.columns;
        const std::uint8_t top = tops_[static_cast<std::size_t>(Square(x + col, y + row))];
        if (TypeOf(top) == kSlot && turned.cells[i].type == kPlug &&
            FitsByte(Encode(turned.cells[i]), top)) {
            ++n;
        }
    }
    return n;
}

// Checks nothing, so call Fits first. The covered tops are overwritten and cannot be brought back.
void Board::Place(const Piece& turned, int x, int y) {
    for (std::size_t i = 0; i < turned.cells.size(); ++i) {
        const int col = static_cast<int>(i) % turned.columns;
        const int row = static_cast<int>(i) / turned.columns;
        tops_[static_cast<std::size_t>(Square(x + col, y + row))] =
            static_cast<std::uint8_t>(Encode(turned.cells[i]) | kPieceBit);
    }
}

// Order matters, as a piece may need a socket brought by an earlier one. Stacking is allowed.
// Pieces left in the tray are no failure, so an empty list of steps passes.
bool PlaysThrough(const Puzzle& puzzle, const std::vector<Placement>& steps) {
    Board board(puzzle.fixed);
    std::vector<bool> used(puzzle.pieces.size(), false);
    for (const Placement& p : steps) {
        if (p.piece < 0 || static_cast<std::size_t>(p.piece) >= puzzle.pieces.size()) return false;
        if (used[static_cast<std::size_t>(p.piece)]) return false;
        const Piece turned = Turned(puzzle.pieces[static_cast<std::size_t>(p.piece)], p.turns);
        if (!board.Fits(turned, p.x, p.y)) return false;
        board.Place(turned, p.x, p.y);
        used[static_cast<std::size_t>(p.piece)] = true;
    }
    return true;
}

// Each call starts from a fresh search. Throws std::invalid_argument for more than kMaxPieces
// pieces or a piece whose cells do not match its size.
Result Solve(const Puzzle& puzzle, const Options& options) {
    Search search(puzzle, options);
    return search.Run();
}

// Takes the unturned piece and swaps its sides for odd turns. Square (3, 3) is the origin, so a 2
// by 1 piece placed there has its centre at (0.5, 0), or at (0, 0.5) after one turn.
engine::Vector2 CentreOf(const Piece& unturned, const Placement& p) {
    const bool swapped = (p.turns & 1) != 0;
    const int w = swapped ? unturned.rows : unturned.columns;
    const int h = swapped ? unturned.columns : unturned.rows;
    return {static_cast<float>(p.x - 3) + static_cast<float>(w - 1) / 2,
            static_cast<float>(p.y - 3) + static_cast<float>(h - 1) / 2};
}

// Clockwise turns lower the z angle, so 1, 2 and 3 turns give 270, 180 and 90.
float AngleOf(int turns) {
    return static_cast<float>((4 - (turns & 3)) % 4 * 90);
}

std::optional<Placement> PlacementOf(const Piece& unturned, int piece, engine::Vector2 centre,
                                     float angle) {
    float a = std::fmod(angle, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here, which is one clockwise turn.
    if (a < 0) a += 360.0f;
    // The match is exact: an angle even slightly off a quarter turn is refused, not rounded.
    if (a != std::round(a) || static_cast<int>(a) % 90 != 0) return std::nullopt;
    const int turns = (4 - static_cast<int>(a) / 90) % 4;
    Placement p{piece, turns, 0, 0};
    const engine::Vector2 origin = CentreOf(unturned, p);  // centre with the corner on (0, 0)
    // Centres fall on whole or half units, which floats hold exactly. For a 2 by 1 piece the
    // origin is (-2.5, -3), so a centre of (0.5, 0) gives square (3, 3).
    const float x = centre.x - origin.x, y = centre.y - origin.y;
    if (x != std::round(x) || y != std::round(y)) return std::nullopt;
    // The square may lie off the board; Board::Fits is what rejects that.
    p.x = static_cast<int>(x);
    p.y = static_cast<int>(y);
    return p;
}

}  // namespace solver

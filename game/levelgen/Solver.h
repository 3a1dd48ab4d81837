// A compact model of the 7 x 7 board and its placing rules, and a search over every order,
// turn and position of a level's tray pieces.
//
// The plug rules here (PlugFits, Board::Fits) are a second, independent reading of the board's
// own (BoardManager::Check_Is_Match), written apart on purpose: the suite plays every
// placement through both and fails where they disagree (tests/tools/SolverBoardTest.cpp), so a
// slip in either shows instead of proving levels by the same mistake. Do not share code between
// them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"

namespace solver {

inline constexpr int kBoardSize = 7;
inline constexpr int kSquares = kBoardSize * kBoardSize;
inline constexpr int kMaxPieces = 15;

// BlockType numbers.
enum CellType : int { kNone = 0, kWall = 1, kSlot = 2, kPlug = 3 };

// One cell: BlockType, PlugType and Dir numbers as the game stores them.
struct Cell {
    int type = kNone;
    int kind = 0;
    int dir = 0;
    bool operator==(const Cell&) const = default;
};

// The cell a level's tile code and direction code make of a template cell (unknown codes leave
// the template's blank cell, as the level layout does).
Cell CellFromCodes(int tileCode, int dirCode);

// Whether a plug fits a socket (kinds are PlugType numbers, facings Dir numbers).
bool PlugFits(int plugKind, int plugDir, int socketKind, int socketDir);

// A piece's cells in grid order: index c + r * columns, column 0 left, row 0 at the bottom.
struct Piece {
    int columns = 1;
    int rows = 1;
    std::vector<Cell> cells;
    bool operator==(const Piece&) const = default;
};

// The piece after `turns` clockwise quarter turns, cells re-ordered as a turn in the game does.
Piece Turned(const Piece& piece, int turns);

struct FixedCell {
    int x = 0;
    int y = 0;
    Cell cell;
};

// A level as the solver sees it. Fixed cells replace the board's blank square; a later entry on
// the same square replaces an earlier one.
struct Puzzle {
    std::vector<FixedCell> fixed;
    std::vector<Piece> pieces;  // tray order
};

// Piece `piece`, turned `turns` times, with its lowest-left cell on square (x, y).
struct Placement {
    int piece = 0;
    int turns = 0;
    int x = 0;
    int y = 0;
    bool operator==(const Placement&) const = default;
};

// The board's squares: the top cell of each stack, and whether a piece put it there.
class Board {
public:
    explicit Board(const std::vector<FixedCell>& fixed);

    Cell Top(int x, int y) const;
    bool TopIsPiece(int x, int y) const;
    // Whether the turned piece may rest with its lowest-left cell on (x, y): wholly on the
    // board, no cell over a wall or a plug, and at least one plug fitting the socket beneath
    // (only sockets of fixed cells count when stacking is off).
    bool Fits(const Piece& turned, int x, int y, bool allowStacking = true) const;
    // How many of the piece's plugs fit the sockets beneath it there (range not checked).
    int FittingPlugs(const Piece& turned, int x, int y) const;
    // Stacks the piece's cells onto the squares.
    void Place(const Piece& turned, int x, int y);

    static bool InRange(const Piece& turned, int x, int y);

private:
    std::array<std::uint8_t, kSquares> tops_{};
};

// Whether the placements, made in the order given, are each accepted.
bool PlaysThrough(const Puzzle& puzzle, const std::vector<Placement>& steps);

struct Options {
    bool allowTurns = true;
    bool allowStacking = true;  // plugs may fit the sockets of placed pieces
    bool trayOrder = false;     // pieces go on only in tray order
    int solutionCap = 1000;
    std::uint64_t nodeCap = 4'000'000;
};

struct Result {
    bool solvable = false;
    // False when the node cap ended the search; the counts are then lower bounds.
    bool complete = true;
    // Distinct final placements (each tray piece's turn and square; the order pieces went on
    // does not count), at most the cap.
    int solutions = 0;
    bool capped = false;
    // Of those, the layouts a player can tell apart: alike pieces swapped, or a piece turned to
    // the same look, count once.
    int layouts = 0;
    // The fewest taps (quarter turns in all) among the solutions found; -1 when there is none.
    int fewestTurns = -1;
    std::uint64_t nodes = 0;  // board states expanded
    // The first solution found, in an order that places it.
    std::vector<Placement> first;
};

Result Solve(const Puzzle& puzzle, const Options& options = {});

// Solution place of a piece: the level-space centre and the z angle in degrees the game
// expects, and back again.
engine::Vector2 CentreOf(const Piece& unturned, const Placement& p);
float AngleOf(int turns);
std::optional<Placement> PlacementOf(const Piece& unturned, int piece, engine::Vector2 centre,
                                     float angle);

}  // namespace solver

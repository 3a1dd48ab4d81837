// The level set as the game may play it: every level's table row checked against its template
// file and the piece templates once, when the set loads.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/leveldata/LevelConfigTable.h"

// One level template file as the scene data read it, for the check against the table.
struct LevelFileInfo {
    std::string file;      // where it is, for messages
    bool missing = false;  // no such file
    std::string problem;   // why it cannot be used (missing, unreadable); empty once read
    std::vector<engine::Vector2> answerPosition;
    std::vector<float> answerDirection;
};

// A piece template's shape: `columns` x `rows` cells, centred on the piece's position.
struct PieceShapeInfo {
    std::string name;
    int columns = 1;
    int rows = 1;
    std::vector<int> hidden;  // cells (grid order) that are hidden Wall cells, ascending
};

class LevelSet {
public:
    // The flow reaches level indices 0 to 49.
    static constexpr int kMaxLevels = 50;

    // Checks level index i (table id i + 1, level file files[i]) for every index below
    // kMaxLevels that has a row or a file. A level is playable when both exist and agree: its
    // counts, template indices, codes and solution places are in range, and every solution place
    // puts all of its piece's cells on squares of the board. Each bad level gets one line in
    // faults(), naming its file, its table row and what is wrong.
    static LevelSet Check(const LevelConfigTable& table, const std::vector<LevelFileInfo>& files,
                          const std::vector<PieceShapeInfo>& pieces);

    bool IsPlayable(int levelIndex) const;
    // The highest playable index; -1 when none is.
    int LastPlayableIndex() const;
    // The first playable index at or after `levelIndex`, else the last playable one; -1 when
    // none is.
    int PlayableFrom(int levelIndex) const;
    const std::vector<std::string>& faults() const { return faults_; }

private:
    std::vector<bool> playable_;  // by level index
    std::vector<std::string> faults_;
};

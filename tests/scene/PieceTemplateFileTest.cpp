// Reading piece templates: the optional hidden cells that give a rectangle an L, T or S look.
#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>

#include "scene/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

class PieceTemplateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("plugboard_pieces_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One 3 x 2 template with the given "hidden" member text (none when empty).
    std::vector<scene::PieceTemplateData> Load(const std::string& hidden) {
        std::ofstream(dir_ / "pieces.json")
            << R"({"pieces": [{"name": "3x2_T", "size": [3, 2], "sprite": "piece/3x2_T", "plug": [0, 1])"
            << (hidden.empty() ? "" : ", \"hidden\": " + hidden) << "}]}";
        return scene::LoadPieceTemplates(dir_.string());
    }

    fs::path dir_;
};

TEST_F(PieceTemplateFileTest, HiddenCellsAreReadInGridOrder) {
    EXPECT_TRUE(Load("").at(0).hidden.empty());
    EXPECT_EQ(Load("[3, 5]").at(0).hidden, (std::vector<int>{3, 5}));
}

TEST_F(PieceTemplateFileTest, HiddenCellsMustBeCellsListedOnceInOrder) {
    for (const char* bad :
         {"[6]", "[-1]", "[5, 3]", "[3, 3]", "[0, 1, 2, 3, 4, 5]", "[1.5]", "3"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Load(bad), scene::AssetError);
    }
}

}  // namespace

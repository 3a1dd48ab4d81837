// The privacy links end to end through the runner: a configured address opens in the browser;
// without one the game's own policy opens in a panel over the screen, scrolls, and closes by its
// button and by back, on both screens; a missing policy file still gives a panel that says why.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/GameSession.h"
#include "app/runner/ScreenControls.h"
#include "app/runner/ScriptRunner.h"
#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Font.h"
#include "engine/ui/RecyclingScrollList.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/privacy/PrivacyView.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class PrivacyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-privacy-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }
    void Run(const std::string& assets = PLUGBOARD_ASSETS_DIR, int width = 1080,
             int height = 1920) {
        session.reset();
        runner::SessionOptions o;
        o.assetsDir = assets;
        o.dataDir = dir / "data";
        o.width = width;
        o.height = height;
        o.ads = *engine::StandInAdSettings::Named("instant");
        session = std::make_unique<runner::GameSession>(o);
    }
    // A run that has won level 1 and left the guided game, so the next one opens on the level
    // select.
    void RunPastTheGuidedGame(const std::string& assets = PLUGBOARD_ASSETS_DIR) {
        Run(assets);
        GameDataManager::Instance()->UnLockLevelData(0);
        GameDataManager::Instance()->NoFirstGame();
        session->End();
        Run(assets);
    }
    json Play(const std::string& script) {
        std::istringstream in(script + "dump\n");
        std::ostringstream out, notes;
        runner::ScriptRunner(*session, out, notes).Run(in);
        std::istringstream lines(out.str());
        json last;
        for (std::string line; std::getline(lines, line);)
            last = json::parse(line);
        return last;
    }
    // The open panel, or nullptr.
    PrivacyView* Panel() { return session->scene().FindObjectOfType<PrivacyView>(); }
    engine::RecyclingScrollList& List() { return *Panel()->textList.get(); }
    // A finger drag over the policy's text, `dy` script pixels (negative: up, to read on).
    void Drag(float dy) {
        const std::optional<runner::ScreenBox> box =
            runner::ControlBox(session->scene(), "PolicyText");
        ASSERT_TRUE(box);
        const engine::Vector2 c = box->centre();
        std::ostringstream s;
        s << "touch-down " << c.x << " " << c.y << "\nframes 1\n";
        for (int i = 1; i <= 8; ++i)
            s << "touch-move " << c.x << " " << c.y + dy * static_cast<float>(i) / 8
              << "\nframes 1\n";
        s << "touch-up " << c.x << " " << c.y + dy << "\nframes 1\n";
        Play(s.str());
    }
    std::string ShownText() {
        std::string out;
        for (const PolicyText::Line& l : Panel()->Lines())
            out += l.text + "\n";
        return out;
    }

    fs::path dir;
    std::unique_ptr<runner::GameSession> session;
};

TEST_F(PrivacyTest, AConfiguredAddressOpensInTheBrowserFromBothScreens) {
    RunPastTheGuidedGame();
    Play("wait 2500\n");
    GameConstManager::Instance()->privacyPolicyUrl = "https://example.org/privacy";
    EXPECT_EQ(Play("click Privacy\n")["screens"]["top"], "LevelView");
    EXPECT_EQ(Panel(), nullptr) << "no panel when the address opens";
    EXPECT_EQ(Play("click-level 1\nwait 1500\n")["screens"]["top"], "GameView");
    Play("click Privacy\n");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(
        session->platform().openedUrls(),
        (std::vector<std::string>{"https://example.org/privacy", "https://example.org/privacy"}));
}

TEST_F(PrivacyTest, WithoutAnAddressTheShippedPolicyOpensOverTheGameAndBackClosesIt) {
    Run();  // a first run: straight into the guided level on the game screen
    json d = Play("wait 2500\n");
    ASSERT_EQ(d["screens"]["top"], "GameView");
    ASSERT_EQ(GameConstManager::Instance()->privacyPolicyUrl,
              GameConstManager::ConfiguredPrivacyUrl);
    GameConstManager::Instance()->privacyPolicyUrl.clear();
    d = Play("click Privacy\n");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_TRUE(session->platform().openedUrls().empty());
    EXPECT_EQ(d["Is_Game_Paused"], true) << "no piece is taken while the policy shows";
    // The shipped text, its contact from the build, and the panel above every screen.
    const std::string shown = ShownText();
    EXPECT_NE(shown.find("What the game keeps"), std::string::npos);
    EXPECT_NE(shown.find(GameConstManager::PrivacyContact), std::string::npos);
    EXPECT_EQ(shown.find("{contact}"), std::string::npos);
    EXPECT_TRUE(Panel()->Lines().front().heading);
    const engine::GameObject& canvas = *session->scene().Find("Canvas");
    EXPECT_EQ(&canvas.transform().GetChild(canvas.transform().childCount() - 1).gameObject(),
              &Panel()->gameObject());
    // A tap on a control beneath reaches nothing (undo asks for an interstitial when it does);
    // back closes the panel and leaves the level be.
    const json asked = d["ads"]["requests"]["interstitial"];
    d = Play("click resetBtn\n");
    EXPECT_NE(Panel(), nullptr);
    EXPECT_EQ(d["ads"]["requests"]["interstitial"], asked);
    d = Play("back\n");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(d["screens"]["top"], "GameView");
    EXPECT_EQ(d["Is_Game_Paused"], false);
    EXPECT_FALSE(d["pieces"].empty());
}

TEST_F(PrivacyTest, OnTheLevelSelectThePolicyScrollsToItsEndAndClosesByItsButton) {
    RunPastTheGuidedGame();
    Play("wait 2500\n");
    GameConstManager::Instance()->privacyPolicyUrl.clear();
    json d = Play("click Privacy\n");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(d["screens"]["top"], "LevelView");
    // A tap on a level beneath starts nothing.
    EXPECT_EQ(Play("click-level 1\nwait 500\n")["screens"]["top"], "LevelView");
    ASSERT_NE(Panel(), nullptr);

    engine::RecyclingScrollList& list = List();
    EXPECT_EQ(list.ScrollPosition(), 0);
    ASSERT_GT(list.MaxScrollPosition(), 0) << "the policy is longer than the card";
    Drag(-400);
    EXPECT_GT(list.ScrollPosition(), 300) << "the finger moved the text up";
    Play("wait 3000\n");
    // Far past the end: it comes to rest exactly there, the last line (the contact) in view.
    Drag(-4000);
    Play("wait 3000\n");
    EXPECT_EQ(list.ScrollPosition(), list.MaxScrollPosition());
    const int last = static_cast<int>(Panel()->Lines().size()) - 1;
    bool lastShows = false;
    for (const engine::ScrollCell* cell : list.ActiveCells())
        lastShows = lastShows || cell->Index() == last;
    EXPECT_TRUE(lastShows);
    EXPECT_NE(Panel()->Lines().back().text.find(GameConstManager::PrivacyContact.substr(0, 8)),
              std::string::npos);
    EXPECT_LT(list.createdCells(), static_cast<int>(Panel()->Lines().size()))
        << "cells only for the lines in view";

    d = Play("click PrivacyClose\n");
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(d["Is_Game_Paused"], false);
    // Opened again over the game screen, made after the panel, it still draws on top and starts
    // from the top of the text.
    ASSERT_EQ(Play("click-level 1\nwait 1500\n")["screens"]["top"], "GameView");
    Play("click Privacy\n");
    ASSERT_NE(Panel(), nullptr);
    EXPECT_EQ(List().ScrollPosition(), 0);
    const engine::GameObject& canvas = *session->scene().Find("Canvas");
    EXPECT_EQ(&canvas.transform().GetChild(canvas.transform().childCount() - 1).gameObject(),
              &Panel()->gameObject());
    EXPECT_EQ(Play("back\n")["screens"]["top"], "GameView");
    EXPECT_EQ(Panel(), nullptr);
}

TEST_F(PrivacyTest, AnAddressThatIsNoWebAddressShowsThePanelNotNothing) {
    RunPastTheGuidedGame();
    Play("wait 2500\n");
    GameConstManager::Instance()->privacyPolicyUrl = "privacy.html";
    std::vector<std::string> warnings;
    const engine::LogSink previous =
        engine::SetLogSink([&](engine::LogSeverity s, std::string_view text) {
            if (s == engine::LogSeverity::Warning) warnings.emplace_back(text);
        });
    Play("click Privacy\n");
    engine::SetLogSink(previous);
    EXPECT_NE(Panel(), nullptr);
    EXPECT_TRUE(session->platform().openedUrls().empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"privacy.html\""), std::string::npos) << warnings[0];
}

TEST_F(PrivacyTest, AMissingPolicyFileIsNamedAndThePanelShowsTheSummary) {
    const fs::path assets = dir / "assets";
    fs::copy(PLUGBOARD_ASSETS_DIR, assets, fs::copy_options::recursive);
    fs::remove(assets / "privacy" / "policy.txt");
    RunPastTheGuidedGame(assets.string());
    Play("wait 2500\n");
    GameConstManager::Instance()->privacyPolicyUrl.clear();
    std::vector<std::string> errors;
    const engine::LogSink previous =
        engine::SetLogSink([&](engine::LogSeverity s, std::string_view text) {
            if (s == engine::LogSeverity::Error) errors.emplace_back(text);
        });
    Play("click Privacy\n");
    engine::SetLogSink(previous);
    ASSERT_NE(Panel(), nullptr);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find((assets / "privacy" / "policy.txt").string()), std::string::npos)
        << errors[0];
    EXPECT_NE(ShownText().find("could not be read"), std::string::npos);
    EXPECT_NE(ShownText().find(GameConstManager::PrivacyContact.substr(0, 8)), std::string::npos);
}

// Each line is measured at the size a screen draws it (the canvas scale times the size, in whole
// pixels) and must fit the line's width there too, on a small phone, the reference and a tablet.
TEST_F(PrivacyTest, EveryLineFitsItsWidthAtTheSizeEachScreenDrawsIt) {
    for (const auto& [w, h] : {std::pair{720, 1280}, {1080, 1920}, {1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Run(PLUGBOARD_ASSETS_DIR, w, h);
        Play("wait 2500\n");
        GameConstManager::Instance()->privacyPolicyUrl.clear();
        Play("click Privacy\n");
        ASSERT_NE(Panel(), nullptr);
        engine::Canvas& canvas = *session->scene().Find("Canvas")->GetComponent<engine::Canvas>();
        const float scale = canvas.FitFor(w, h).scale;
        engine::Font* font = canvas.fonts().Get(canvas.defaultFont);
        ASSERT_NE(font, nullptr);
        const auto* context = dynamic_cast<const PolicyLines*>(List().context());
        ASSERT_NE(context, nullptr);
        for (const PolicyText::Line& l : Panel()->Lines()) {
            const float size = l.heading ? context->headingSize : context->bodySize;
            engine::FontFace& face = font->Face(static_cast<int>(std::lround(size * scale)));
            float pixels = 0;
            char32_t previous = 0;
            for (std::size_t at = 0; at < l.text.size();) {
                const char32_t c = engine::NextCodepoint(l.text, at);
                if (previous != 0) pixels += face.Kerning(previous, c);
                pixels += face.Glyph(c).advance;
                previous = c;
            }
            EXPECT_LE(pixels, Panel()->lineWidth * scale) << l.text;
        }
    }
}

}  // namespace

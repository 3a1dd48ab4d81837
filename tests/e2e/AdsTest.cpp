// The ads end to end: the real ad controller over the stand-in SDK in a runner session on the
// shipped assets, with real touches. The interstitial gate against fast buttons, the card taking
// every touch, rewarded cards that pay or do not, the failure settings, and a clean end.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/ads/AdsManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/save/GameDataManager.h"
#include "game/support/EventManager.h"
#include "scene/AdCard.h"
#include "tests/app/RunnerFixture.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each test runs one or more sessions through Start, feeds them script lines with Play or Dump,
// and checks the JSON that comes back along with the captured log and the reward counters.
class AdsTest : public testsupport::RunnerFixture {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-ads-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        // The sink captures this, so it must not stay installed after the fixture is gone; the
        // former sink is kept for TearDown to put back.
        oldSink = engine::SetLogSink([this](engine::LogSeverity, std::string_view t) {
            std::lock_guard lock(logMutex);
            log.emplace_back(t);
        });
    }
    void TearDown() override {
        // The session goes first, while the log sink and the data folder it may still use are in
        // place. The listener, the sink and the folder follow.
        session.reset();
        EventManager::Remove_Listener(GameConstManager::OnRewardedAdSuccessEvent,
                                      Listener::Of(&OnReward));
        engine::SetLogSink(std::move(oldSink));
        fs::remove_all(dir);
    }

    // A run of the shipped game with the stand-in ads in `mode`; past the splash, on the level
    // select when `levelSelect` (a saved progress with the guided game done), else in the
    // guided first level.
    void Start(const char* mode, bool levelSelect = true, int width = 1080, int height = 1920) {
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.dataDir = dir;
        o.width = width;
        o.height = height;
        // The progress is made by a short session of its own, ended before the real one opens.
        // When the data folder already exists, as on a second Start in one test, this step is
        // skipped.
        if (levelSelect && !fs::exists(dir)) {
            Open(o);
            GameDataManager::Instance()->UnLockLevelData(0);
            GameDataManager::Instance()->NoFirstGame();
            session->End();
        }
        // The mode is set only now, so the preparing session above runs with the default ad
        // settings. The result is dereferenced unchecked, so mode must be a name that Named knows.
        o.ads = *engine::StandInAdSettings::Named(mode);
        {
            // Clearing the log makes LinesSaying count this run alone. The lock ends with the
            // block because Open may log, and the sink takes the same mutex.
            std::lock_guard lock(logMutex);
            log.clear();
        }
        Open(o);
        // These counters are static and outlive a fixture, so each run has to start them from
        // zero.
        rewardEvents = 0;
        rewardThreads.clear();
        // Removing before adding keeps one registration when a test calls Start more than once;
        // two would count each reward twice.
        EventManager::Remove_Listener(GameConstManager::OnRewardedAdSuccessEvent,
                                      Listener::Of(&OnReward));
        EventManager::Add_Listener(GameConstManager::OnRewardedAdSuccessEvent,
                                   Listener::Of(&OnReward));
        Play("wait 2500\n");
    }
    static void OnReward(const EventArgs&) {
        ++rewardEvents;
        rewardThreads.push_back(std::this_thread::get_id());
    }
    // The dump is appended as the script's last command, so its JSON is the last element Play
    // returns.
    json Dump(const std::string& script = "") { return Play(script + "dump\n").back(); }
    AdsManager& ads() { return *AdsManager::Instance(); }
    // Lines must match in full; a line that only contains the text is not counted.
    int LinesSaying(const std::string& text) {
        std::lock_guard lock(logMutex);
        int n = 0;
        for (const std::string& l : log)
            n += l == text ? 1 : 0;
        return n;
    }
    static bool Shows(const json& dump, const std::string& control) {
        for (const json& c : dump["screens"]["controls"])
            if (c["name"] == control) return true;
        return false;
    }
    // Events are compared as whole strings, so the count includes repeats of one name but not
    // longer names that contain it.
    static int Count(const json& events, const std::string& name) {
        int n = 0;
        for (const json& e : events)
            n += e == name ? 1 : 0;
        return n;
    }

    fs::path dir;
    engine::LogSink oldSink;
    std::mutex logMutex;
    std::vector<std::string> log;
    // OnReward is a static function without a fixture to write to, so what it records has to be
    // static as well.
    static inline int rewardEvents = 0;
    static inline std::vector<std::thread::id> rewardThreads;
};

TEST_F(AdsTest, InterstitialsPassAtMostOncePerTwoSecondsHoweverFastTheButtonsArePressed) {
    Start("instant");
    // The level select's gear, the panel's close, Home and Reset (into a level), then the game
    // screen's undo, settings and home: 24 frames in all.
    json d = Dump(
        "click Settings\nclick Close\nclick Settings\nclick Home\nframes 2\n"
        "click Settings\nclick Reset\nclick resetBtn\nclick settingBtn\nclick Close\n"
        "click cancelBtn\n");
    // The gate holds back ads, not buttons: the clicks still have to lead back to the level select
    // although only one of them got an interstitial through.
    EXPECT_EQ(d["screens"]["top"], "LevelView") << "the buttons did their own work";
    EXPECT_EQ(d["ads"]["requests"]["interstitial"], 1);
    EXPECT_EQ(d["ads"]["gate"], "locked");
    EXPECT_EQ(LinesSaying("Ready show interstitial ads!"), 1);
    EXPECT_EQ(LinesSaying("full screen video Ad close"), 1) << "the instant SDK answered";

    // These 1500 ms come on top of the time the first clicks took and still fall short of 2 s. The
    // 400 ms of the next script carry the total past it.
    d = Dump("wait 1500\nclick Settings\nclick Close\n");
    EXPECT_EQ(d["ads"]["requests"]["interstitial"], 1) << "still within 2 s of the first";
    d = Dump("wait 400\nclick Settings\nclick Close\nclick Settings\n");
    // Three more clicks raise the total by one only, since the request that passes locks the gate
    // again.
    EXPECT_EQ(d["ads"]["requests"]["interstitial"], 2);
    EXPECT_EQ(d["ads"]["shows"], 2);
    EXPECT_EQ(d["ads"]["rewards"], 0);
}

TEST_F(AdsTest, TheCardTakesEveryTouchUntilItIsClosedAndLeavesNothingBehind) {
    Start("card");
    ASSERT_EQ(Dump("wait 1000\n")["screens"]["top"], "LevelView");  // settled
    const auto picture = [this] {
        engine::DrawList list;
        engine::BuildDrawList(session->scene(), *engine::Camera::main(), 1080, 1920, list);
        return list.hash;
    };
    const scene::AdCard& card = *session->scene().FindObjectOfType<scene::AdCard>();
    picture();  // the first pass fills the glyph atlases
    const std::uint64_t idle = picture();
    EXPECT_FALSE(card.keepsAwake());

    // Shown over the level select, then gone: the idle picture again, nothing left to wake for.
    ads().ShowInterstitial();
    Play("frames 2\n");
    EXPECT_NE(picture(), idle);
    EXPECT_TRUE(card.keepsAwake());
    Play("wait 1000\nad-close\nframes 2\n");
    EXPECT_EQ(card.view(), nullptr);
    EXPECT_EQ(picture(), idle);
    EXPECT_FALSE(card.keepsAwake());

    // Past the gate's 2 s of game time (which stood still under the card), the gear opens the
    // panel and asks for an interstitial: the card covers both.
    json d = Dump("wait 2000\nclick Settings\n");
    ASSERT_TRUE(d["screens"]["settings"]["shown"]);
    ASSERT_NE(d["ads"]["card"], nullptr);
    EXPECT_EQ(d["ads"]["card"]["kind"], "interstitial");
    EXPECT_FALSE(d["ads"]["card"]["closable"]);
    EXPECT_FALSE(Shows(d, scene::AdCard::kCloseName));
    EXPECT_TRUE(d["screens"]["settings"]["sound"]);
    d = Dump("click SoundSwitch\nclick Close\nclick MusicSwitch\n");
    EXPECT_TRUE(d["screens"]["settings"]["shown"]) << "the panel's close was under the card";
    EXPECT_TRUE(d["screens"]["settings"]["sound"]) << "the switch was under the card";
    EXPECT_TRUE(d["screens"]["settings"]["music"]);

    // About a second of the card's own time (the frames'), then it may be closed by a tap.
    d = Dump("wait 880\n");
    EXPECT_FALSE(d["ads"]["card"]["closable"]);
    d = Dump("wait 100\n");
    EXPECT_TRUE(d["ads"]["card"]["closable"]);
    ASSERT_TRUE(Shows(d, scene::AdCard::kCloseName));
    d = Dump("click AdClose\n");
    EXPECT_EQ(d["ads"]["card"], nullptr);
    EXPECT_EQ(LinesSaying("full screen video Ad close"), 2);
    d = Dump("click SoundSwitch\nclick Close\n");
    EXPECT_FALSE(d["screens"]["settings"]["sound"]) << "touches reach the panel again";
    EXPECT_FALSE(d["screens"]["settings"]["shown"]);
}

TEST_F(AdsTest, TheCardKeepsTouchesOffTheBoard) {
    Start("card", false);
    json d = Dump("wait 1500\n");
    ASSERT_FALSE(d["pieces"].empty());
    // A piece already facing its solution's way, so a drag there places it.
    int piece = -1;
    // The search stops at the first match, and piece stays at -1 when none is found, which the
    // assertion below catches before it is used as an index.
    for (std::size_t k = 0; k < d["pieces"].size() && piece < 0; ++k) {
        const float angle = d["pieces"][k]["angle"], wanted = d["solution"]["answerDirection"][k];
        // Adding 720 keeps the difference positive before fmod, so angles a full turn apart count
        // as equal: 270 against -90 gives 1080, which leaves 0, while 0 against 270 leaves 90.
        if (std::fmod(angle - wanted + 720.0f, 360.0f) < 0.5f) piece = static_cast<int>(k);
    }
    ASSERT_GE(piece, 0);
    ads().ShowInterstitial();
    d = Dump(DragToSolution(d, piece));
    // Both flags matter: the piece must not have landed, and it must not be left in motion either.
    EXPECT_FALSE(d["pieces"][piece]["onBoard"]);
    EXPECT_FALSE(d["pieces"][piece]["moving"]);
    // The drag is built again from the newest dump, then repeated without the card. Its success
    // shows that the card, not a bad drag, stopped the first one.
    d = Dump("ad-close\nframes 2\n" + DragToSolution(d, piece));
    EXPECT_TRUE(d["pieces"][piece]["onBoard"]) << "the same drag once the card is gone";
}

// As an Android ad activity stops the game under it: game time stands still, the board's
// routines (the opening sequence bringing the tray in) wait, the sound is held; the card's own
// clock goes on, and closing it lets everything go on from where it stood.
TEST_F(AdsTest, ACardHoldsGameTimeTheBoardsRoutinesAndTheSoundUntilItCloses) {
    Start("card");
    json a = Dump("start-level 3\nframes 8\n");
    const auto anyMoving = [](const json& d) {
        for (const json& p : d["pieces"])
            if (p["moving"]) return true;
        return false;
    };
    ASSERT_TRUE(anyMoving(a)) << "the opening sequence should still be running";
    ads().ShowInterstitial();
    a = Dump("frames 2\n");
    ASSERT_NE(a["ads"]["card"], nullptr);
    EXPECT_TRUE(session->scene().gameTimeHeld());
    EXPECT_TRUE(session->audio().held());

    json d = Dump("wait 1100\n");
    EXPECT_EQ(d["time"], a["time"]) << "game time went on under the card";
    EXPECT_EQ(d["pieces"], a["pieces"]) << "the board moved under the card";
    EXPECT_TRUE(d["ads"]["card"]["closable"]) << "the card's own clock stood still too";

    d = Dump("click AdClose\nframes 2\n");
    EXPECT_EQ(d["ads"]["card"], nullptr);
    EXPECT_FALSE(session->scene().gameTimeHeld());
    EXPECT_FALSE(session->audio().held());
    EXPECT_GT(d["time"], a["time"]);
    d = Dump("wait 3000\n");
    EXPECT_FALSE(anyMoving(d)) << "the opening sequence did not go on to its end";
    EXPECT_NE(d["pieces"], a["pieces"]);
}

// While a card shows the back action reaches nothing beneath it: on a card not yet closable it
// does nothing (the panel under it stays, the game does not close); on a closable one it closes
// the card alone. A rewarded video closed so before its end pays nothing.
TEST_F(AdsTest, BackUnderACardReachesNothingBeneathAndClosesItOnceItMayClose) {
    Start("card");
    json d = Dump("click Settings\n");
    ASSERT_TRUE(d["screens"]["settings"]["shown"]);
    ASSERT_NE(d["ads"]["card"], nullptr);
    ASSERT_FALSE(d["ads"]["card"]["closable"]);
    const json before = d["screens"];
    d = Dump("back\nframes 1\nback\nframes 1\nback\nframes 1\n");
    EXPECT_FALSE(session->ended()) << "back went through the card and closed the game";
    EXPECT_EQ(d["screens"], before);
    EXPECT_NE(d["ads"]["card"], nullptr);

    d = Dump("wait 1000\n");
    ASSERT_TRUE(d["ads"]["card"]["closable"]);
    d = Dump("back\nframes 1\n");
    EXPECT_EQ(d["ads"]["card"], nullptr);
    EXPECT_TRUE(d["screens"]["settings"]["shown"]) << "one back, one step: the card only";
    EXPECT_EQ(LinesSaying("full screen video Ad close"), 1);
    d = Dump("back\nframes 1\n");
    EXPECT_FALSE(d["screens"]["settings"]["shown"]) << "the next back is the screens' again";

    ads().ShowRewardedAd();
    d = Dump("wait 1100\n");
    ASSERT_TRUE(d["ads"]["card"]["closable"]);
    d = Dump("back\nframes 3\n");
    EXPECT_EQ(d["ads"]["card"], nullptr);
    EXPECT_EQ(d["ads"]["rewards"], 0);
    EXPECT_EQ(rewardEvents, 0);
    EXPECT_EQ(d["screens"]["top"], "LevelView");
}

TEST_F(AdsTest, ARewardedCardPaysOnceOnTheMainThreadOnlyWhenPlayedToItsEnd) {
    Start("card");
    int actions = 0;
    struct Case {
        const char* script;
        int rewards;
    };
    const Case cases[] = {
        {"wait 4900\nclick AdClose\nframes 3\n", 0},  // closed just short of the end
        {"ad-close\nframes 3\n", 0},
        {"wait 5000\nframes 3\n", 1},  // the countdown, through the frames
        {"ad-finish\nframes 3\n", 1},
    };
    // The four cases share one session, so its totals add up: paid goes 0, 0, 1, 2. The events in
    // a dump are held against the single case instead.
    int paid = 0;
    for (const Case& c : cases) {
        ads().ShowRewardedAd([&actions] { ++actions; });
        json d = Dump("frames 1\n");
        ASSERT_EQ(d["ads"]["card"]["kind"], "rewarded") << c.script;
        d = Dump(c.script);
        paid += c.rewards;
        EXPECT_EQ(Count(d["events"], GameConstManager::OnRewardedAdSuccessEvent), c.rewards)
            << c.script;
        EXPECT_EQ(d["ads"]["rewards"], paid) << c.script;
        EXPECT_EQ(rewardEvents, paid) << c.script;
        EXPECT_EQ(actions, paid) << c.script;
        // A card that has paid may still be on screen, waiting to be closed. It is tapped away
        // here, so that the next case starts without one and the close cannot pay again unnoticed.
        if (c.rewards == 1 && d["ads"]["card"] != nullptr) {
            EXPECT_TRUE(d["ads"]["card"]["closable"]);
            EXPECT_EQ(d["ads"]["card"]["secondsLeft"], 0);
            Play("click AdClose\nframes 3\n");
        }
        EXPECT_EQ(Dump()["ads"]["card"], nullptr) << c.script;
    }
    // Stored once and said again by the close, for each of the two paid.
    EXPECT_EQ(LinesSaying("On Ad Reward"), 4);
    for (const std::thread::id& t : rewardThreads)
        EXPECT_EQ(t, std::this_thread::get_id());
    // The size is checked because the loop above would pass on an empty list.
    EXPECT_EQ(rewardThreads.size(), 2u);
}

TEST_F(AdsTest, TheGameScreensHintWaitsForTheRewardedCardToPay) {
    Start("card");
    json d = Dump("start-level 3\nwait 1500\nclick HintBtn\nframes 1\n");
    ASSERT_EQ(d["screens"]["top"], "GameView");
    ASSERT_NE(d["ads"]["card"], nullptr);
    EXPECT_EQ(d["ads"]["card"]["kind"], "rewarded");
    // The video is closed 3 s in, short of its end. The 2 s after that give a late reward or a
    // hint time to show up before their absence is checked.
    d = Dump("wait 3000\nad-close\nwait 2000\n");
    EXPECT_EQ(Count(d["events"], GameConstManager::OnRewardedAdSuccessEvent), 0);
    EXPECT_TRUE(d["inputBlocks"].empty()) << "a video closed early gives no hint";

    // This time the countdown runs out and the reward arrives while the card is still up; the next
    // script closes it and leaves 5 s for the hint to place the pieces.
    d = Dump("click HintBtn\nwait 5000\nframes 3\n");
    EXPECT_EQ(Count(d["events"], GameConstManager::OnRewardedAdSuccessEvent), 1);
    d = Dump("click AdClose\nwait 5000\n");
    EXPECT_EQ(d["inputBlocks"].size(), d["pieces"].size()) << "the paid hint solved the level";
    EXPECT_EQ(d["ads"]["rewards"], 1);
    // The win asks for an interstitial, which shows over the won level.
    EXPECT_EQ(Count(d["events"], GameConstManager::gameWin), 1);
    ASSERT_NE(d["ads"]["card"], nullptr);
    EXPECT_EQ(d["ads"]["card"]["kind"], "interstitial");
}

TEST_F(AdsTest, FailuresAreLoggedAndRequestsStillGoOutButPayNothing) {
    Start("fail-init");
    EXPECT_EQ(LinesSaying("init error result=7,msg=stand-in ads: initialisation refused"), 1);
    EXPECT_FALSE(ads().IsSDKInited());
    // Two requests in a row: the interstitial takes the screen and the rewarded card waits behind
    // it, which is why the dump reports one waiting.
    ads().ShowInterstitial();
    ads().ShowRewardedAd();
    json d = Dump("frames 1\n");
    EXPECT_EQ(d["ads"]["requests"]["interstitial"], 1);
    EXPECT_EQ(d["ads"]["requests"]["rewarded"], 1);
    EXPECT_EQ(d["ads"]["card"]["kind"], "interstitial");
    EXPECT_EQ(d["ads"]["card"]["waiting"], 1);
    d = Dump("ad-finish\nframes 1\n");
    EXPECT_EQ(d["ads"]["card"]["kind"], "rewarded") << "the waiting card follows";

    // A second session in the same test. Start clears the log and the counters, so the checks from
    // here on see only this run.
    Start("fail-show");
    EXPECT_EQ(LinesSaying("init success result= ok"), 1);
    ads().ShowRewardedAd();
    // The wait is longer than the 5 s after which a shown rewarded card pays, so a reward that
    // came in spite of the failure would be seen.
    d = Dump("wait 6000\n");
    EXPECT_EQ(LinesSaying("show reward video Ad failed,error code:3,error message:stand-in ads: "
                          "no ad to show."),
              1);
    EXPECT_EQ(d["ads"]["card"], nullptr);
    EXPECT_EQ(d["ads"]["failures"], 1);
    EXPECT_EQ(d["ads"]["rewards"], 0);
    EXPECT_EQ(rewardEvents, 0);
    EXPECT_THROW(Play("ad-finish\n"), runner::ScriptError) << "no card to finish";

    // The lock is held for the whole scan, since the sink may append to the list from another
    // thread.
    std::lock_guard lock(logMutex);
    for (const std::string& line : log)
        EXPECT_EQ(line.find(AdsManager::AppKey), std::string::npos) << line;
}

TEST_F(AdsTest, EndingTheGameWithACardShowingOrItsCallbacksPendingIsClean) {
    // The first script leaves the rewarded card showing, the second finishes it without running a
    // further frame. In both the session ends with an interstitial still queued.
    for (const char* script : {"frames 1\n", "ad-finish\n"}) {
        Start("card");
        ads().ShowRewardedAd();
        ads().ShowInterstitial();  // waits behind it
        Play(script);
        session->End();  // the reward of "ad-finish" may still be on its way: it is dropped
        // The static counter can be read after End because it does not belong to the session.
        EXPECT_EQ(rewardEvents, 0) << script;
        session.reset();
    }
}

TEST_F(AdsTest, TheCardFitsPhonesAndTabletsInBothKinds) {
    // getenv gives null when the variable is unset; the size checks then still run and only the
    // screenshots are left out.
    const char* shots = std::getenv("PLUGBOARD_SHOTS_DIR");
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        Start("card", true, w, h);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        // The interstitial comes first, over the level select, because the rewarded case starts a
        // level and leaves that screen.
        for (bool rewarded : {false, true}) {
            if (rewarded) {
                Play("start-level 3\nwait 1500\n");  // over a level in play
                ads().ShowRewardedAd();
            } else {
                ads().ShowInterstitial();
            }
            json d = Dump("wait 2200\n");
            ASSERT_NE(d["ads"]["card"], nullptr);
            bool found = false;
            for (const json& c : d["screens"]["controls"]) {
                if (c["name"] != scene::AdCard::kCloseName) continue;
                found = true;
                // The box holds left, top or bottom, width and height in that order, so the far
                // edges are sums: x = 900 with a width of 150 ends at 1050 and fits a screen of
                // 1080.
                const float x = c["box"][0], y = c["box"][1], bw = c["box"][2], bh = c["box"][3];
                EXPECT_GE(x, 0) << size;
                EXPECT_GE(y, 0) << size;
                EXPECT_LE(x + bw, w) << size;
                EXPECT_LE(y + bh, h) << size;
            }
            // Without this a card whose close button is not listed would pass, since the loop
            // would have nothing to measure.
            EXPECT_TRUE(found) << size;
            if (shots != nullptr) {
                Play("screenshot " + std::string(shots) + "/ad-" +
                     (rewarded ? "rewarded-" : "interstitial-") + size + ".png\n");
            }
            // The card is closed before the next kind is asked for; otherwise the new one would
            // have to wait behind it.
            Play("ad-close\nframes 2\n");
        }
    }
}

}  // namespace

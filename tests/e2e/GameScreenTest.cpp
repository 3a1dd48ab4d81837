// The game screen end to end on the shipped assets, splash first, through real touches on its
// buttons and the board: the guided first run, undo, the free and rewarded hints (rewards sent
// from another thread through the recording SDK), next level, the decorations, the listeners
// while covered, and where the controls stand against the board and the tray.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/ads/AdsManager.h"
#include "game/puzzle/GameScaler.h"
#include "game/screens/ContextManager.h"
#include "game/screens/UIManager.h"
#include "game/screens/game/GameView.h"
#include "game/support/Tool.h"
#include "scene/ScreenTemplates.h"
#include "tests/support/Shots.h"
#include "tests/support/TouchDriver.h"

namespace {

using engine::RecordingAdSdk;
using engine::UiRect;
using testsupport::GameHarness;
using testsupport::TouchDriver;

// Placement ids that the recorded ad requests are counted and matched by, so a test can tell a
// win's interstitial from a hint's video.
constexpr int kInterstitial = AdsManager::InterstitialAdsID;
constexpr int kRewarded = AdsManager::RewardAdsID;

// Runs the game with its screens on the harness and drives it as a player would: tests go past the
// splash, start a level, then tap controls or place pieces, and read the outcome from the board,
// the view, the recorded ad requests and the captured log. Time moves only through the harness's
// frames, so a check made straight after an action sees the state before any later frame.
class GameScreen {
public:
    explicit GameScreen(int width = 1080, int height = 1920)
        : h(PLUGBOARD_ASSETS_DIR, width, height, scene::Screens::IfPresent), touch(h) {
        // The sink goes in before Start, so lines logged during start-up are captured too. It
        // holds `this`, so it must be taken out again before the object dies.
        oldSink = engine::SetLogSink([this](engine::LogSeverity, std::string_view line) {
            // Some tests report ad results from a second thread, so a line may arrive from there;
            // Logged takes the same lock.
            std::lock_guard lock(logMutex);
            // The view is copied into a string of its own, as the text it points at need not
            // outlive the call.
            log.emplace_back(line);
        });
        h.Start();
    }
    // Stop runs while the capture is still in place, so shutdown lines have somewhere to go. The
    // old sink must be back before the members are destroyed, or a later log line would write into
    // a dead vector.
    ~GameScreen() {
        h.Stop();
        engine::SetLogSink(std::move(oldSink));
    }

    // Past the splash, as a returning player (the guided game done) unless `guided`.
    void PastSplash(bool guided = false) {
        // Set before the clock moves, because the flag decides where the splash leads: to the
        // level select when false, to the guided level 0 when left as it was.
        if (!guided) h.saved().first_Game_b = false;
        h.Millis(2500);
    }
    // Starts level `index` as the settings panel's Restart does (whatever is in play goes) and
    // waits out its opening.
    void StartLevel(int index) {
        // The index comes first, since the retry starts whichever level it names. Each call also
        // pushes one more game context, so the stack grows with every level started this way.
        h.game().now_Level_Index = index;
        h.game().To_Retry_Level();
        Singleton<ContextManager>::Instance()->Push(std::make_unique<GameViewContext>());
        h.Millis(2000);
    }
    // Gives the address of the top screen's type, which tests compare with the address of a UIType
    // constant, or null when the stack is empty.
    const UIType* Top() {
        const BaseContext* c = Singleton<ContextManager>::Instance()->PeekOrNull();
        return c != nullptr ? &c->ViewType() : nullptr;
    }
    // Looks the screen up afresh and dereferences it unchecked, so the game screen must have been
    // opened before. It also works while another screen covers it.
    GameView& View() {
        return *Singleton<UIManager>::Instance()
                    ->GetSingleUI(UIType::GameView)
                    ->GetComponent<GameView>();
    }
    // Searches inactive objects as well, since tests ask about hidden controls. The first match by
    // name wins, and an unknown name throws, so a misspelt one cannot pass for a hidden control.
    engine::GameObject& Control(const std::string& name) {
        engine::GameObject* screen = &View().gameObject();
        for (auto* t : screen->GetComponentsInChildren<engine::RectTransform>(true))
            if (t->gameObject().name() == name) return t->gameObject();
        throw std::runtime_error("no control " + name);
    }
    // Asks about the whole chain of parents, so a control that is active itself but sits under a
    // hidden panel counts as not shown.
    bool Shown(const std::string& name) { return Control(name).activeInHierarchy(); }

    // Lays the canvas out for the present screen size and returns the fit used, which is needed to
    // turn its rectangles into screen pixels.
    engine::CanvasFit LaidOut() {
        engine::Canvas& canvas = *h.scene->FindObjectOfType<engine::Canvas>();
        const engine::CanvasFit fit =
            canvas.FitFor(h.platform.ScreenWidth(), h.platform.ScreenHeight());
        canvas.Layout(fit);
        return fit;
    }
    // Screen pixels, bottom-left origin, as touches take them.
    UiRect ScreenBox(engine::GameObject& o) {
        // The layout is redone on each call, so the box follows whatever was shown, hidden or
        // moved since the last one.
        const engine::CanvasFit fit = LaidOut();
        return engine::Canvas::ScreenRectOf(*o.GetComponent<engine::RectTransform>(), fit);
    }
    // Presses and releases at the control's centre with a frame after each, so the game sees them
    // as two separate events. The point is worked out once, before the press. Visibility is not
    // checked: a hidden control is touched at its place all the same. The clock is two frames
    // further on afterwards.
    void Tap(const std::string& name) {
        const engine::Vector2 p = ScreenBox(Control(name)).center();
        h.platform.Input().TouchDown(0, p);
        h.Frames(1);
        h.platform.Input().TouchUp(0, p);
        h.Frames(1);
    }

    // Turns and drags the first `count` pieces of the solution to their places.
    void Place(std::size_t count) {
        // Entry k of answerBlocks, answerDirection and answerPosition describes the same piece.
        // The board must be empty on entry, because the check below expects k + 1 pieces after the
        // k-th drag.
        Level& level = *h.board().NowLevel;
        for (std::size_t k = 0; k < count; ++k) {
            Block& b = *level.answerBlocks[k];
            // Normalised so that it can be compared directly with the angle the transform reports.
            const float angle = engine::Transform::NormaliseAngle(level.answerDirection[k]);
            // Taps until the angle matches, with 300 ms between taps before it is read again. The
            // limit of four keeps a piece that never reports the exact angle from looping for
            // ever.
            for (int taps = 0; b.transform().localEulerZ() != angle && taps < 4; ++taps) {
                touch.Tap(b);
                h.Millis(300);
            }
            // The solution is stored in the level's own coordinates, while the drag takes a world
            // point.
            touch.Drag(b, touch.WorldOfLevelPoint(level.answerPosition[k]));
            // A failed ASSERT leaves only this helper, not the test that called it, so the test's
            // later checks still run and may fail in turn.
            ASSERT_EQ(h.board().inputBlocks.size(), k + 1) << "piece " << k << " was not taken";
            h.Millis(150);
        }
    }
    std::size_t PieceCount() { return h.board().NowLevel->answerBlocks.size(); }
    void Win() {
        Place(PieceCount());
        // The wait grows with the level: three pieces give 200 * 3 + 500 = 1100 ms for the
        // completion check and the win that follows.
        h.Millis(200 * static_cast<int>(PieceCount()) + 500);
    }

    RecordingAdSdk& Ads() { return h.platform.recordedAds(); }
    // Keeps the last rewarded request and passes over interstitials asked for in between. It is
    // null when no video was requested, so callers assert the request count before dereferencing
    // it. The shared pointer lets a thread hold the request for itself.
    std::shared_ptr<RecordingAdSdk::Request> LastVideo() {
        std::shared_ptr<RecordingAdSdk::Request> last;
        for (const auto& r : Ads().requests())
            if (r->placementId == kRewarded) last = r;
        return last;
    }
    // Matches part of a line, over everything logged since construction. The log is never cleared,
    // so false means "not so far", while true may come from an earlier step.
    bool Logged(const std::string& line) {
        std::lock_guard lock(logMutex);
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(line) != std::string::npos; });
    }
    engine::Animator& ScreenAnimator() {
        return *View().gameObject().GetComponent<engine::Animator>();
    }

    void Shoot(const std::string& name) {
        testsupport::ShootIfAsked(*h.scene, h.platform.ScreenWidth(), h.platform.ScreenHeight(),
                                  name);
    }

    // The harness is declared before the touch driver, which is built from it. The log and its
    // mutex come later and so are destroyed first, which is why the destructor's body stops the
    // game and restores the sink itself.
    GameHarness h;
    TouchDriver touch;
    std::mutex logMutex;
    std::vector<std::string> log;
    engine::LogSink oldSink;
};

// Follows one new player through both guided levels. The controls are checked at each stage,
// because the guidance hides settings and hint, and winning swaps the reset button for the next
// button.
TEST(GameScreenTest, TheFirstRunIsGuidedThroughTwoLevelsThenHomeLeadsToTheLevelSelect) {
    GameScreen g;
    g.PastSplash(/*guided=*/true);
    ASSERT_EQ(g.Top(), &UIType::GameView);
    EXPECT_EQ(g.h.game().now_Level_Index, 0);
    EXPECT_TRUE(g.Shown("resetBtn"));
    EXPECT_TRUE(g.Shown("cancelBtn"));
    EXPECT_FALSE(g.Shown("settingBtn"));
    EXPECT_FALSE(g.Shown("HintBtn"));
    EXPECT_FALSE(g.Shown("nextBtn"));
    EXPECT_FALSE(g.Shown("SettingView"));
    // The label counts from one: index 0 shows the text for 1.
    EXPECT_EQ(g.View().levelText->text, Tool::GetText(1));

    g.Win();
    EXPECT_FALSE(g.Shown("resetBtn"));
    EXPECT_TRUE(g.Shown("nextBtn"));
    EXPECT_FALSE(g.Shown("settingBtn"));
    EXPECT_TRUE(g.ScreenAnimator().enabled());
    EXPECT_TRUE(g.Shown("eff2")) << "the ribbon plays in";
    EXPECT_EQ(g.Ads().requestCount(kInterstitial), 1u) << "the win asks for an interstitial";
    // This line is logged when the guidance ends, so it must be absent after level 0 and present
    // once level 1 is filled.
    EXPECT_FALSE(g.Logged("新手教程结束")) << "the guidance spans two levels";

    g.Tap("nextBtn");
    g.h.Millis(1500);
    EXPECT_EQ(g.h.game().now_Level_Index, 1);
    EXPECT_EQ(g.View().levelText->text, Tool::GetText(2));
    EXPECT_FALSE(g.Shown("settingBtn"));
    EXPECT_FALSE(g.Shown("HintBtn"));
    EXPECT_FALSE(g.Shown("nextBtn"));
    EXPECT_FALSE(g.Shown("eff1"));
    EXPECT_FALSE(g.Shown("eff2"));
    EXPECT_FALSE(g.ScreenAnimator().enabled());

    // The last piece starts the completion check, which ends the guidance before the win.
    g.Place(g.PieceCount());
    // Place was used instead of Win so that these checks fall between the last piece and the win,
    // while the next button is still to come.
    EXPECT_TRUE(g.Logged("新手教程结束"));
    EXPECT_TRUE(g.Shown("settingBtn")) << "TEACHEND shows the settings button";
    EXPECT_FALSE(g.Shown("HintBtn")) << "the hint waits for the next level";
    EXPECT_FALSE(g.h.saved().first_Game_b);
    // The rest of the wait that Win would have made.
    g.h.Millis(200 * static_cast<int>(g.PieceCount()) + 500);
    EXPECT_TRUE(g.Shown("nextBtn"));
    EXPECT_FALSE(g.Shown("settingBtn"));

    g.Tap("cancelBtn");
    EXPECT_EQ(g.Top(), &UIType::LevelView);
    EXPECT_EQ(g.h.board().LevelInPlay(), nullptr);
}

TEST(GameScreenTest, UndoTakesBackTheNewestPieceFirstAndNothingOnceTheCheckHasBegun) {
    GameScreen g;
    g.PastSplash();
    // The first level of the set with at least three pieces.
    int index = 3;
    // Three pieces are needed so that two can be placed without filling the board, which would
    // start the completion check and block undo. The loop ends only on such a level.
    for (;; ++index) {
        g.StartLevel(index);
        if (g.PieceCount() >= 3) break;
    }
    BoardManager& board = g.h.board();
    // The glide ends on its target to within float rounding.
    const auto atHome = [](Block& b) {
        const engine::Vector3 d = b.transform().localPosition() - b.basePosition;
        return std::abs(d.x) < 1e-4f && std::abs(d.y) < 1e-4f;
    };

    // On an empty board: only the interstitial request.
    const std::size_t asked = g.Ads().requestCount(kInterstitial);
    g.Tap("resetBtn");
    EXPECT_EQ(g.Ads().requestCount(kInterstitial), asked + 1);
    EXPECT_TRUE(board.inputBlocks.empty());
    for (auto& b : board.NowLevel->answerBlocks)
        EXPECT_TRUE(atHome(*b));

    g.Place(2);
    // These refer to the pieces themselves, not to slots in inputBlocks, so they can still be used
    // after undo shrinks that list.
    Block& first = *board.inputBlocks[0];
    Block& second = *board.inputBlocks[1];
    g.Tap("resetBtn");
    ASSERT_EQ(board.inputBlocks.size(), 1u);
    EXPECT_EQ(board.inputBlocks[0].get(), &first) << "the newest goes first";
    // 150 ms falls inside the 0.25 s glide, and the further 120 ms brings it to 270 ms, just past
    // its end.
    g.h.Millis(150);
    EXPECT_FALSE(atHome(second)) << "it glides";
    g.h.Millis(120);
    EXPECT_TRUE(atHome(second)) << "home in 0.25 s";
    g.Tap("resetBtn");
    EXPECT_TRUE(board.inputBlocks.empty());
    g.h.Millis(300);
    EXPECT_TRUE(atHome(first));

    // Every piece placed: the completion check runs, and undo leaves it be.
    g.Place(g.PieceCount());
    ASSERT_TRUE(board.IsSequenceRunning());
    g.Tap("resetBtn");
    // The button is still shown to work on a full board only by this count: nothing was taken back
    // while the check ran.
    EXPECT_EQ(board.inputBlocks.size(), g.PieceCount());
    g.h.Millis(200 * static_cast<int>(g.PieceCount()) + 500);
    EXPECT_TRUE(g.h.game().Is_Game_Over) << "won with every piece on the board";
    EXPECT_TRUE(g.Shown("nextBtn"));
}

TEST(GameScreenTest, TheFirstThreeLevelsGiveTheHintAtOnceAndTheButtonIdlesWhileOneRuns) {
    GameScreen g;
    g.PastSplash();
    // The first and last of the three free levels. The player is a returning one, so index 0 is
    // played without guidance.
    for (int index : {0, 2}) {
        g.StartLevel(index);
        EXPECT_TRUE(g.Shown("FreeHint")) << index;
        EXPECT_FALSE(g.Shown("AdHint")) << index;
        g.Tap("HintBtn");
        EXPECT_TRUE(g.h.board().IsSequenceRunning()) << index << ": the hint runs";
        // The flag is set for a free hint too, although no video was requested, as the count at
        // the end confirms.
        EXPECT_TRUE(g.h.game().Is_Show_Rewarde_Ads);
        g.h.Millis(5000);
        EXPECT_TRUE(g.h.game().Is_Game_Over) << index << ": the hint solves the level";
    }
    EXPECT_EQ(g.Ads().requestCount(kRewarded), 0u);
}

TEST(GameScreenTest, FromLevelFourTheHintFollowsARewardSentFromTheSdksThread) {
    GameScreen g;
    g.PastSplash();
    // Index 3 is level four, the first whose hint has to be earned.
    g.StartLevel(3);
    EXPECT_FALSE(g.Shown("FreeHint"));
    EXPECT_TRUE(g.Shown("AdHint"));
    BoardManager& board = g.h.board();

    // Closed early, then failed to show: no hint either time.
    g.Tap("HintBtn");
    ASSERT_EQ(g.Ads().requestCount(kRewarded), 1u);
    EXPECT_FALSE(board.IsSequenceRunning()) << "no hint before the video";
    // The thread is joined at once, so the callback runs off the main thread but never alongside a
    // frame, and the order of events stays fixed.
    std::thread([r = g.LastVideo()] { RecordingAdSdk::CloseEarly(*r); }).join();
    g.Tap("HintBtn");
    ASSERT_EQ(g.Ads().requestCount(kRewarded), 2u);
    std::thread([r = g.LastVideo()] { RecordingAdSdk::FailToShow(*r, 3, "no fill"); }).join();
    // Frames pass before the check, so that anything queued by the two failed videos would have
    // had its chance to start a hint.
    g.h.Frames(10);
    EXPECT_FALSE(board.IsSequenceRunning());
    EXPECT_TRUE(board.inputBlocks.empty());

    // Watched to the end on the SDK's thread: the hint starts on the main thread's next frame.
    g.Tap("HintBtn");
    ASSERT_EQ(g.Ads().requestCount(kRewarded), 3u);
    std::thread([r = g.LastVideo()] { RecordingAdSdk::WatchToEnd(*r); }).join();
    // No frame has run since the reward arrived, so a running sequence here would mean the hint
    // had started on the wrong thread.
    EXPECT_FALSE(board.IsSequenceRunning()) << "nothing happens on the SDK's thread";
    g.h.Frames(2);
    EXPECT_TRUE(board.IsSequenceRunning());
    EXPECT_TRUE(g.h.game().Is_Show_Rewarde_Ads);
    // While it runs the button does nothing: no video is spent on a refused hint.
    g.Tap("HintBtn");
    EXPECT_EQ(g.Ads().requestCount(kRewarded), 3u);
    g.h.Millis(5000);
    EXPECT_TRUE(g.h.game().Is_Game_Over);
}

TEST(GameScreenTest, ARewardThatArrivesWhileTheBoardIsBusyGivesTheHintOnceItIsFree) {
    GameScreen g;
    g.PastSplash();
    g.StartLevel(4);
    BoardManager& board = g.h.board();
    g.Tap("HintBtn");
    ASSERT_EQ(g.Ads().requestCount(kRewarded), 1u);
    // The level restarts before the reward comes: its opening runs when the reward arrives.
    g.Tap("settingBtn");
    g.Tap("Reset");
    ASSERT_TRUE(board.IsSequenceRunning());
    std::thread([r = g.LastVideo()] { RecordingAdSdk::WatchToEnd(*r); }).join();
    g.h.Frames(2);
    // The reward has been received but the board cannot take a hint during the opening, so the
    // view remembers the debt.
    EXPECT_TRUE(g.View().HintOwed());
    EXPECT_FALSE(board.CanGiveHint());
    int frames = 0;
    // Steps frame by frame to stop right where the debt is paid. The limit of 500 turns a hint
    // that never comes into a failed check instead of a hang.
    for (; g.View().HintOwed() && frames < 500; ++frames)
        g.h.Frames(1);
    EXPECT_FALSE(g.View().HintOwed());
    EXPECT_GT(frames, 10) << "it waits for the opening";
    EXPECT_TRUE(board.IsSequenceRunning()) << "the owed hint runs after the opening";
    g.h.Millis(5000);
    EXPECT_TRUE(g.h.game().Is_Game_Over);
    EXPECT_FALSE(g.View().HintOwed());
}

TEST(GameScreenTest, NextGoesOnUntilTheLastLevelWhichLeadsBackToTheLevelSelect) {
    GameScreen g;
    g.PastSplash();
    // Index 48 is the last but one of the fifty, so the first tap on next has one level to go to
    // and the second has none.
    g.StartLevel(48);
    const std::size_t depth = Singleton<ContextManager>::Instance()->Depth();
    // The hint is asked of the board directly, which solves the level without the button or a
    // video.
    ASSERT_TRUE(g.h.board().GetHint());
    g.h.Millis(6000);
    ASSERT_TRUE(g.Shown("nextBtn"));
    g.Tap("nextBtn");
    EXPECT_EQ(g.h.game().now_Level_Index, 49);
    EXPECT_EQ(g.Top(), &UIType::GameView);
    EXPECT_EQ(Singleton<ContextManager>::Instance()->Depth(), depth) << "no screen pushed";
    EXPECT_EQ(g.View().levelText->text, Tool::GetText(50));
    EXPECT_FALSE(g.Shown("nextBtn"));
    EXPECT_TRUE(g.Shown("resetBtn"));

    // Waits out the new level's opening, during which the board would refuse the hint.
    g.h.Millis(2000);
    ASSERT_TRUE(g.h.board().GetHint());
    g.h.Millis(6000);
    g.Tap("nextBtn");
    EXPECT_EQ(g.Top(), &UIType::LevelView);
    EXPECT_EQ(g.h.board().LevelInPlay(), nullptr);
}

// A set whose last levels cannot be played (here it holds three): next on the last playable
// one returns to the level select instead of starting nothing.
TEST(GameScreenTest, NextOnTheLastPlayableLevelOfAShortSetLeadsToTheLevelSelect) {
    GameHarness h;  // the three-level fixture set
    h.Start();
    const auto assets = engine::OpenAssets(PLUGBOARD_ASSETS_DIR);
    const scene::ScreenTemplates screens{*assets};
    screens.Build(*h.scene);
    h.saved().first_Game_b = false;
    // The screens are in the scene and both managers exist before the clock runs past the splash,
    // since its end opens the level select through them.
    Singleton<UIManager>::Create();
    Singleton<ContextManager>::Create();
    h.Millis(2500);
    ContextManager& stack = *Singleton<ContextManager>::Instance();
    ASSERT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::LevelView);
    ASSERT_EQ(h.game().LastPlayableLevelIndex(), 2);

    // Does by hand what GameScreen's hint and tap helpers do, as this test runs on a bare harness.
    // An ASSERT that fails in here leaves only the lambda.
    const auto winAndTapNext = [&] {
        ASSERT_TRUE(h.board().GetHint());
        h.Millis(4000);
        GameView& view = *Singleton<UIManager>::Instance()
                              ->GetSingleUI(UIType::GameView)
                              ->GetComponent<GameView>();
        engine::GameObject& next = *view.nextBtn;
        ASSERT_TRUE(next.activeInHierarchy());
        engine::Canvas& canvas = *h.scene->FindObjectOfType<engine::Canvas>();
        const engine::CanvasFit fit =
            canvas.FitFor(h.platform.ScreenWidth(), h.platform.ScreenHeight());
        // The rectangle read next is right only after a layout with the same fit.
        canvas.Layout(fit);
        const engine::Vector2 p =
            engine::Canvas::ScreenRectOf(*next.GetComponent<engine::RectTransform>(), fit).center();
        h.platform.Input().TouchDown(0, p);
        h.Frames(1);
        h.platform.Input().TouchUp(0, p);
        h.Frames(1);
    };
    // Starting at index 1 leaves exactly one playable level after it, so the first tap goes on to
    // index 2 and the second has to leave the game screen.
    h.game().now_Level_Index = 1;
    h.game().To_Retry_Level();
    stack.Push(std::make_unique<GameViewContext>());
    h.Millis(1500);
    winAndTapNext();
    EXPECT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::GameView);
    EXPECT_EQ(h.game().now_Level_Index, 2);
    h.Millis(1500);
    winAndTapNext();
    EXPECT_EQ(&stack.PeekOrNull()->ViewType(), &UIType::LevelView);
    EXPECT_EQ(h.board().LevelInPlay(), nullptr);
}

TEST(GameScreenTest, TheLevelPicksItsLabelHintMarkAndDecoration) {
    struct Case {
        int index;
        std::size_t decoration;
        bool free;
    };
    GameScreen g;
    g.PastSplash();
    // The cases sit on the edges of the rules. The hint is free up to index 2. The decoration
    // follows index / 5 % 5: 4 gives 0, 5 and 9 give 1, 24 gives 4, and 25 wraps round to 0.
    for (const Case& c : {Case{0, 0, true}, Case{2, 0, true}, Case{3, 0, false}, Case{4, 0, false},
                          Case{5, 1, false}, Case{9, 1, false}, Case{20, 4, false},
                          Case{24, 4, false}, Case{25, 0, false}}) {
        g.StartLevel(c.index);
        EXPECT_EQ(g.View().levelText->text, Tool::GetText(c.index + 1)) << c.index;
        EXPECT_EQ(g.Shown("FreeHint"), c.free) << c.index;
        EXPECT_EQ(g.Shown("AdHint"), !c.free) << c.index;
        const auto& decorations = g.h.board().BoardAnimations;
        ASSERT_EQ(decorations.size(), 5u);
        // Exactly one of the five may be active, so one left over from the previous case is caught
        // as well.
        for (std::size_t d = 0; d < decorations.size(); ++d)
            EXPECT_EQ(decorations[d]->activeSelf(), d == c.decoration) << c.index << " " << d;
        EXPECT_EQ(
            decorations[c.decoration]->GetComponent<engine::SkeletonAnimation>()->currentAnimation(
                0),
            "idle")
            << c.index;
    }
}

TEST(GameScreenTest, ACoveredScreenHearsNoGameEventsAndIsNeverSubscribedTwice) {
    GameScreen g;
    g.PastSplash();
    g.StartLevel(6);
    g.Tap("cancelBtn");
    ASSERT_EQ(g.Top(), &UIType::LevelView);
    // The same view object serves throughout: it is covered now, and its address identifies its
    // listener at the end.
    GameView& view = g.View();
    const std::size_t asked = g.Ads().requestCount(kInterstitial);
    // Without this wait an unchanged request count would prove nothing, as the gate alone could
    // have held back a request from a listener still subscribed.
    g.h.Millis(2100);  // past the interstitial gate of the home button's request
    EventManager::Trigger_Event(GameConstManager::gameWin);
    EXPECT_FALSE(view.nextBtn->activeSelf());
    EXPECT_FALSE(g.ScreenAnimator().enabled());
    EXPECT_EQ(g.Ads().requestCount(kInterstitial), asked);

    // In and out again, and the settings panel's Restart re-entering from on top.
    g.StartLevel(6);
    g.Tap("settingBtn");
    EXPECT_TRUE(g.Shown("SettingView"));
    g.Tap("Reset");
    EXPECT_FALSE(g.Shown("SettingView"));
    const auto& registry = EventManager::Event_Dictonary();
    // Listeners compare equal when object and method match, so counting this one in the win
    // event's list shows a double subscription left by re-entering the screen.
    const Listener mine = Listener::Of(&view, &GameView::OnGameWin);
    const auto& wins = *registry.at(GameConstManager::gameWin);
    EXPECT_EQ(std::count(wins.begin(), wins.end(), mine), 1);
}

// Where everything stands, on a phone and a 3:4 tablet: no control covers the board or any
// level's tray, nor the space kept for the mascot. Screenshots of a level in play and won.
TEST(GameScreenTest, TheControlsKeepClearOfTheBoardAndTheTrayOnAPhoneAndATablet) {
    for (auto [w, h] : {std::pair{1080, 1920}, std::pair{1536, 2048}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        GameScreen g(w, h);
        g.PastSplash();
        g.StartLevel(5);
        const std::string size = std::to_string(w) + "x" + std::to_string(h);
        g.Shoot("game-" + size);

        const auto world = [&](engine::Vector3 p) { return g.touch.ScreenOf(p); };
        // Takes two opposite corners in either order, so it does not matter which way the
        // projection turns the axes.
        const auto boxOf = [&](engine::Vector2 a, engine::Vector2 b) {
            return UiRect{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                          std::abs(a.y - b.y)};
        };
        const engine::Vector3 centre = g.h.board().gameTransform->transform().position();
        // The first box is the board, 3.5 units to each side of its centre, or 7 by 7. The tray
        // pieces are added after it.
        std::vector<UiRect> keepClear = {boxOf(world(centre + engine::Vector3{-3.5f, -3.5f, 0}),
                                               world(centre + engine::Vector3{3.5f, 3.5f, 0}))};
        // Every level's tray pieces, at their tray places and tray scale (either way round).
        for (int index = 0; index < GameManager::max_Level; ++index) {
            g.h.game().now_Level_Index = index;
            // Each level is started without running a frame, so the boxes come from the pieces'
            // base positions and not from where an opening animation has them.
            g.h.game().To_Retry_Level();
            for (auto& piece : g.h.board().NowLevel->answerBlocks) {
                // Half the longer side serves for both directions, which covers the piece however
                // it is turned: a 3 by 2 piece is kept clear as a 3 by 3 square, times the tray
                // scale.
                const float half =
                    std::max(piece->size.x, piece->size.y) * GameScaler::SCALED_BLOCK_SCALE / 2;
                const engine::Vector3 c =
                    g.touch.WorldOfLevelPoint({piece->basePosition.x, piece->basePosition.y});
                keepClear.push_back(boxOf(world(c + engine::Vector3{-half, -half, 0}),
                                          world(c + engine::Vector3{half, half, 0})));
            }
        }
        const UiRect mascot = g.ScreenBox(g.Control("MascotSpot"));
        EXPECT_GE(mascot.width, 150);  // the mascot's drawing, no wider than the strip it stands in

        // Strict comparisons, so boxes that merely share an edge do not count as overlapping.
        const auto overlaps = [](const UiRect& a, const UiRect& b) {
            return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
        };
        // In play and won: the next button and the ribbon's controls change places.
        g.h.game().now_Level_Index = 5;
        g.h.game().To_Retry_Level();
        g.h.Millis(2000);
        // The order matters: the second pass wins the level that the first one measured in play.
        for (bool won : {false, true}) {
            if (won) {
                ASSERT_TRUE(g.h.board().GetHint());
                g.h.Millis(6000);
                g.Shoot("game-won-" + size);
            }
            for (const char* name : {"cancelBtn", "settingBtn", "levelText", "LevelWord",
                                     "resetBtn", "HintBtn", "nextBtn", "Privacy"}) {
                // A hidden control covers nothing. Each is measured in whichever state shows it,
                // such as the next button only after the win.
                if (!g.Shown(name)) continue;
                const UiRect box = g.ScreenBox(g.Control(name));
                EXPECT_GE(box.x, 0) << name;
                EXPECT_LE(box.xMax(), static_cast<float>(w)) << name;
                EXPECT_GE(box.y, 0) << name;
                EXPECT_LE(box.yMax(), static_cast<float>(h)) << name;
                for (std::size_t k = 0; k < keepClear.size(); ++k)
                    EXPECT_FALSE(overlaps(box, keepClear[k])) << name << " covers box " << k;
                EXPECT_FALSE(overlaps(box, mascot)) << name << " stands in the mascot's place";
            }
        }
        // The mascot's place was measured once, so it is compared with the board and every tray
        // box a single time per screen size.
        for (std::size_t k = 0; k < keepClear.size(); ++k)
            EXPECT_FALSE(overlaps(mascot, keepClear[k])) << "the mascot's place covers box " << k;
    }
}

}  // namespace

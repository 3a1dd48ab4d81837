// Event bus: ordering, listener identity, and lists changing while they are dispatched.
#include "game/support/EventManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace {

// Filled by the handlers in the order they run. It lives at namespace scope so that free functions
// can write to it too, and Fire empties it before each dispatch.
std::vector<std::string> gCalls;

// A subscriber whose handlers note their name and can act on the bus mid-dispatch.
struct Receiver {
    std::string name;
    std::function<void()> onCall;

    void OnEvent(const EventArgs&) {
        // The name is noted before onCall runs, so a handler that throws or clears the bus still
        // appears in the list.
        gCalls.push_back(name);
        if (onCall) onCall();
    }
    void OnOther(const EventArgs&) { gCalls.push_back(name + ":other"); }
    // Builds a new listener on each call. Since equality goes by receiver and handler, a later L()
    // can remove what an earlier one added.
    Listener L() { return Listener::Of(this, &Receiver::OnEvent); }
};

// Adds nothing of its own; it exists to register an inherited handler through a derived pointer.
struct DerivedReceiver : Receiver {};

void FreeHandler(const EventArgs&) {
    gCalls.push_back("free");
}
// Records nothing, because only its identity as a second free function matters.
void OtherFreeHandler(const EventArgs&) {}

// The bus is static, so listeners would otherwise carry over between tests. Clearing it on both
// sides gives each test an empty bus and leaves no listener pointing at a fixture's receivers once
// they are gone.
class EventManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        EventManager::To_Remove_All_Events();
        gCalls.clear();
    }
    void TearDown() override { EventManager::To_Remove_All_Events(); }

    // Returns a copy of the list, so a result that was kept is not changed by the next dispatch.
    std::vector<std::string> Fire(const std::string& name) {
        gCalls.clear();
        EventManager::Trigger_Event(name, {});
        return gCalls;
    }

    Receiver a{"A", nullptr}, b{"B", nullptr}, c{"C", nullptr};
    using Calls = std::vector<std::string>;
};

TEST_F(EventManagerTest, UnknownNamesAreSilentNoOps) {
    std::vector<std::string> logged;
    engine::LogSink old = engine::SetLogSink(
        [&](engine::LogSeverity, std::string_view t) { logged.emplace_back(t); });
    EXPECT_NO_THROW(EventManager::Trigger_Event("NEVERADDED", {}));
    EXPECT_NO_THROW(EventManager::Remove_Listener("NEVERADDED", a.L()));
    // Put back before the checks, because the temporary sink refers to a local vector.
    engine::SetLogSink(old);
    EXPECT_TRUE(logged.empty());
    EXPECT_TRUE(gCalls.empty());
    // Removing under an unknown name does not create an entry for it.
    EXPECT_TRUE(EventManager::Event_Dictonary().empty());
}

TEST_F(EventManagerTest, ListenersRunInAddOrderWithTheSameArguments) {
    std::vector<const EventArgs*> seen;
    // Keeps the address of the arguments as well as their values, to tell one shared object from
    // equal copies.
    struct ArgReceiver {
        std::vector<const EventArgs*>* seen;
        std::vector<std::string> texts;
        void On(const EventArgs& args) {
            seen->push_back(&args);
            texts.push_back(std::to_string(std::any_cast<int>(args.at(0))) +
                            std::any_cast<std::string>(args.at(1)));
        }
    } first{&seen, {}}, second{&seen, {}};
    EventManager::Add_Listener("GAMEWIN", c.L());
    EventManager::Add_Listener("GAMEWIN", Listener::Of(&first, &ArgReceiver::On));
    EventManager::Add_Listener("GAMEWIN", a.L());
    EventManager::Add_Listener("GAMEWIN", Listener::Of(&second, &ArgReceiver::On));
    EventManager::Add_Listener("GAMEWIN", b.L());

    // The string is spelled out because any_cast needs the exact type; a bare literal would be
    // stored as a character pointer and make the cast throw.
    const EventArgs args{7, std::string("x")};
    EventManager::Trigger_Event("GAMEWIN", args);
    // The receivers were added as C, A, B with others in between, so this is add order and not
    // name order.
    EXPECT_EQ(gCalls, (Calls{"C", "A", "B"}));
    EXPECT_EQ(first.texts, std::vector<std::string>{"7x"});
    EXPECT_EQ(second.texts, std::vector<std::string>{"7x"});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], &args);
    EXPECT_EQ(seen[1], &args);
}

TEST_F(EventManagerTest, ListenerIdentityIsReceiverPlusHandler) {
    EXPECT_TRUE(Listener::Of(&a, &Receiver::OnEvent) == Listener::Of(&a, &Receiver::OnEvent));
    EXPECT_FALSE(Listener::Of(&a, &Receiver::OnEvent) == Listener::Of(&b, &Receiver::OnEvent));
    EXPECT_FALSE(Listener::Of(&a, &Receiver::OnEvent) == Listener::Of(&a, &Receiver::OnOther));
    EXPECT_TRUE(Listener::Of(&FreeHandler) == Listener::Of(&FreeHandler));
    EXPECT_FALSE(Listener::Of(&FreeHandler) == Listener::Of(&OtherFreeHandler));
    EXPECT_FALSE(Listener::Of(&FreeHandler) == Listener::Of(&a, &Receiver::OnEvent));
    // A handler inherited from a base names the same listener through the derived receiver.
    DerivedReceiver d;
    d.name = "D";
    EXPECT_TRUE(Listener::Of(&d, &Receiver::OnEvent) ==
                Listener::Of(static_cast<Receiver*>(&d), &Receiver::OnEvent));

    // Removal takes only the first equal listener and leaves the others in order.
    EventManager::Add_Listener("E", Listener::Of(&a, &Receiver::OnOther));
    EventManager::Add_Listener("E", a.L());
    EventManager::Add_Listener("E", Listener::Of(&FreeHandler));
    EventManager::Add_Listener("E", b.L());
    EventManager::Add_Listener("E", a.L());
    EventManager::Remove_Listener("E", Listener::Of(&c, &Receiver::OnEvent));  // not present
    // The same receiver stands first under its other handler, then twice under OnEvent.
    EXPECT_EQ(Fire("E"), (Calls{"A:other", "A", "free", "B", "A"}));
    // Of the five entries this takes the second. "A:other" has a different handler, and the last
    // "A" is only a later equal copy.
    EventManager::Remove_Listener("E", Listener::Of(&a, &Receiver::OnEvent));
    EXPECT_EQ(Fire("E"), (Calls{"A:other", "free", "B", "A"}));
    EventManager::Remove_Listener("E", Listener::Of(&FreeHandler));
    EXPECT_EQ(Fire("E"), (Calls{"A:other", "B", "A"}));
}

// Adding does not look for an equal listener, so every add needs a remove of its own.
TEST_F(EventManagerTest, DuplicateAddRunsTwiceAndOneRemoveLeavesOneCopy) {
    EventManager::Add_Listener("GAMEOVER", a.L());
    EventManager::Add_Listener("GAMEOVER", a.L());
    EXPECT_EQ(Fire("GAMEOVER"), (Calls{"A", "A"}));
    EventManager::Remove_Listener("GAMEOVER", Listener::Of(&a, &Receiver::OnEvent));
    EXPECT_EQ(Fire("GAMEOVER"), (Calls{"A"}));
}

TEST_F(EventManagerTest, RemovingTheLastListenerKeepsAnEmptyEntry) {
    EventManager::Add_Listener("TEACHEND", a.L());
    EventManager::Remove_Listener("TEACHEND", a.L());
    EXPECT_TRUE(Fire("TEACHEND").empty());
    const auto& dictionary = EventManager::Event_Dictonary();
    auto it = dictionary.find("TEACHEND");
    ASSERT_NE(it, dictionary.end());
    // The dictionary holds a pointer to each list. Removing the last listener empties the list but
    // keeps the name, unlike a name that was never added.
    EXPECT_TRUE(it->second->empty());
    // The kept entry is reused by a later add.
    EventManager::Add_Listener("TEACHEND", b.L());
    EXPECT_EQ(Fire("TEACHEND"), (Calls{"B"}));
}

TEST_F(EventManagerTest, NamesAreCaseSensitive) {
    EventManager::Add_Listener("GameOver", a.L());
    EXPECT_TRUE(Fire("GAMEOVER").empty());
    EXPECT_EQ(Fire("GameOver"), (Calls{"A"}));
}

TEST_F(EventManagerTest, SelfRemovalDuringDispatchSkipsTheNextListener) {
    // A stands at index 0. Once it is removed the list is B, C, and the dispatch goes on at index
    // 1, which is C. B therefore waits for the next trigger.
    a.onCall = [this] { EventManager::Remove_Listener("E", a.L()); };
    EventManager::Add_Listener("E", a.L());
    EventManager::Add_Listener("E", b.L());
    EventManager::Add_Listener("E", c.L());
    EXPECT_EQ(Fire("E"), (Calls{"A", "C"}));
    EXPECT_EQ(Fire("E"), (Calls{"B", "C"}));
}

TEST_F(EventManagerTest, ListenerAddedDuringDispatchRunsInTheSameDispatch) {
    // Enough adds to make the list's storage move while A is running.
    std::vector<Receiver> added(20);
    for (std::size_t i = 0; i < added.size(); ++i)
        added[i].name = "N" + std::to_string(i);
    a.onCall = [&] {
        a.onCall = nullptr;
        for (auto& r : added)
            EventManager::Add_Listener("E", r.L());
    };
    EventManager::Add_Listener("E", a.L());
    EventManager::Add_Listener("E", b.L());
    const Calls calls = Fire("E");
    // A and B plus the 20 added ones. New listeners go behind B, so N0 is at index 2 and N19 at
    // index 21.
    ASSERT_EQ(calls.size(), 22u);
    EXPECT_EQ(calls[0], "A");
    EXPECT_EQ(calls[1], "B");
    EXPECT_EQ(calls[2], "N0");
    EXPECT_EQ(calls[21], "N19");
}

TEST_F(EventManagerTest, ClearingDuringDispatchFinishesThatDispatchOnly) {
    a.onCall = [] { EventManager::To_Remove_All_Events(); };
    EventManager::Add_Listener("E", a.L());
    EventManager::Add_Listener("E", b.L());
    EventManager::Add_Listener("F", c.L());
    // B still runs after A has emptied the dictionary, so the dispatch has to keep the list alive
    // by itself. Later triggers find neither name.
    EXPECT_EQ(Fire("E"), (Calls{"A", "B"}));
    EXPECT_TRUE(EventManager::Event_Dictonary().empty());
    EXPECT_TRUE(Fire("E").empty());
    EXPECT_TRUE(Fire("F").empty());
}

TEST_F(EventManagerTest, ExceptionFromAListenerEndsTheDispatchAndReachesTheRaiser) {
    b.onCall = [] { throw std::runtime_error("boom"); };
    EventManager::Add_Listener("E", a.L());
    EventManager::Add_Listener("E", b.L());
    EventManager::Add_Listener("E", c.L());
    gCalls.clear();
    // Triggered directly and not through Fire, since the exception would leave Fire before it
    // could return the list.
    EXPECT_THROW(EventManager::Trigger_Event("E", {}), std::runtime_error);
    // B is noted before it throws, and C is never reached.
    EXPECT_EQ(gCalls, (Calls{"A", "B"}));
    // The list is untouched: the next trigger starts from the first listener again.
    b.onCall = nullptr;
    EXPECT_EQ(Fire("E"), (Calls{"A", "B", "C"}));
}

}  // namespace

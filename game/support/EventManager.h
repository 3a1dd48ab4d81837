// The string-keyed event bus: class-wide listener lists, dispatched in the order they were added.
#pragma once

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

// The arguments every listener of an event receives.
using EventArgs = std::vector<std::any>;

// A handler bound to its receiver. Two listeners are equal when they name the same receiver and
// the same handler, so a subscriber can remove a listener by building it again.
class Listener {
public:
    template <class R, class C>
    requires std::is_base_of_v<C, R>
    static Listener Of(R* receiver, void (C::*handler)(const EventArgs&)) {
        return Listener(std::make_shared<Member<C>>(static_cast<C*>(receiver), handler));
    }
    static Listener Of(void (*handler)(const EventArgs&)) {
        return Listener(std::make_shared<Free>(handler));
    }

    void operator()(const EventArgs& args) const { binding_->Call(args); }

    friend bool operator==(const Listener& a, const Listener& b) {
        return a.binding_->Equals(*b.binding_);
    }

private:
    struct Binding {
        virtual ~Binding() = default;
        virtual void Call(const EventArgs& args) const = 0;
        virtual bool Equals(const Binding& other) const = 0;
    };

    template <class C>
    struct Member final : Binding {
        using Handler = void (C::*)(const EventArgs&);
        Member(C* r, Handler h) : receiver(r), handler(h) {}
        void Call(const EventArgs& args) const override { (receiver->*handler)(args); }
        bool Equals(const Binding& other) const override {
            if (typeid(other) != typeid(Member)) return false;
            const auto& o = static_cast<const Member&>(other);
            return o.receiver == receiver && o.handler == handler;
        }
        C* receiver;
        Handler handler;
    };

    struct Free final : Binding {
        using Handler = void (*)(const EventArgs&);
        explicit Free(Handler h) : handler(h) {}
        void Call(const EventArgs& args) const override { handler(args); }
        bool Equals(const Binding& other) const override {
            if (typeid(other) != typeid(Free)) return false;
            return static_cast<const Free&>(other).handler == handler;
        }
        Handler handler;
    };

    explicit Listener(std::shared_ptr<const Binding> binding) : binding_(std::move(binding)) {}

    // Shared so that a listener copied out for a call outlives its own removal during the call.
    std::shared_ptr<const Binding> binding_;
};

// Process-wide publish/subscribe, main thread only. Nothing here reports: unknown names and
// listeners that are not present are ignored.
class EventManager {
public:
    using ListenerList = std::vector<Listener>;
    // Lists are shared so that a dispatch keeps its list even if the registry is cleared under it.
    using Dictionary = std::map<std::string, std::shared_ptr<ListenerList>, std::less<>>;

    // The registry; the reference stays valid for the whole run.
    static const Dictionary& Event_Dictonary() { return Registry(); }

    // Appends, duplicates included: a listener added twice runs twice.
    static void Add_Listener(std::string_view eventName, Listener listener);
    // Removes the first equal listener; an emptied list keeps its entry.
    static void Remove_Listener(std::string_view eventName, const Listener& listener);
    // Calls the name's listeners in order. The length is re-read before every call, so listeners
    // added during the dispatch are reached, and removing one shifts the rest (the one moved into
    // the current place is skipped). An exception from a listener ends the dispatch and propagates.
    static void Trigger_Event(std::string_view eventName, const EventArgs& args = {});
    static void To_Remove_All_Events();

private:
    static Dictionary& Registry();
};

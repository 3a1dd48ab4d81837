// EventManager: the registry and its dispatch.
#include "game/support/EventManager.h"

#include <algorithm>

EventManager::Dictionary& EventManager::Registry() {
    // Built on first use so that listeners added during static start-up find it ready.
    static Dictionary dictionary;
    return dictionary;
}

void EventManager::Add_Listener(std::string_view eventName, Listener listener) {
    Dictionary& dictionary = Registry();
    auto it = dictionary.find(eventName);
    if (it == dictionary.end()) {
        it = dictionary.emplace(std::string(eventName), std::make_shared<ListenerList>()).first;
    }
    it->second->push_back(std::move(listener));
}

void EventManager::Remove_Listener(std::string_view eventName, const Listener& listener) {
    Dictionary& dictionary = Registry();
    auto it = dictionary.find(eventName);
    if (it == dictionary.end()) return;
    ListenerList& list = *it->second;
    auto found = std::find(list.begin(), list.end(), listener);
    if (found != list.end()) list.erase(found);
}

void EventManager::Trigger_Event(std::string_view eventName, const EventArgs& args) {
    Dictionary& dictionary = Registry();
    auto it = dictionary.find(eventName);
    if (it == dictionary.end()) return;
    const std::shared_ptr<ListenerList> list = it->second;
    for (std::size_t i = 0; i < list->size(); ++i) {
        // A copy: the call may add to the list (moving its storage) or remove this listener.
        const Listener listener = (*list)[i];
        listener(args);
    }
}

void EventManager::To_Remove_All_Events() {
    Registry().clear();
}

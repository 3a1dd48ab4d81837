// DictionaryExtension: insertion helpers over std::map / std::unordered_map that return the
// dictionary for chaining.
#pragma once

#include <utility>

class DictionaryExtension {
public:
    // Adds the pair only when key is new; an existing value stays.
    template <class Map, class K, class V>
    static Map& TryAdd(Map& dict, K&& key, V&& value) {
        dict.try_emplace(std::forward<K>(key), std::forward<V>(value));
        return dict;
    }

    // Adds the key or overwrites its value.
    template <class Map, class K, class V>
    static Map& AddOrReplace(Map& dict, K&& key, V&& value) {
        dict.insert_or_assign(std::forward<K>(key), std::forward<V>(value));
        return dict;
    }
};

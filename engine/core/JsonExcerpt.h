// A JSON value as a message may quote it: short, and never rendered from deep nesting, whose
// rendering recurses once per level (a damaged file nested 400,000 deep overflows the stack).
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

namespace json_excerpt_detail {
inline bool NestedWithin(const nlohmann::json& v, int levels) {
    if (!v.is_structured()) return true;
    if (levels == 0) return false;
    for (const nlohmann::json& item : v) {
        if (!NestedWithin(item, levels - 1)) return false;
    }
    return true;
}
}  // namespace json_excerpt_detail

inline std::string JsonExcerpt(const nlohmann::json& v) {
    constexpr int kLevels = 8;
    constexpr std::size_t kLongest = 60;
    if (!json_excerpt_detail::NestedWithin(v, kLevels)) {
        return std::string(v.is_array() ? "an array" : "an object") + " nested deeper than " +
               std::to_string(kLevels) + " levels";
    }
    std::string text = v.dump();
    if (text.size() > kLongest) {
        text.resize(kLongest);
        text += "...";
    }
    return text;
}

}  // namespace engine

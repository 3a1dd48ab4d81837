// Walking a command line: "--name value" and "--name=value" alike, and whole-number values.
#pragma once

#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/platform/Platform.h"

namespace cli {

// A command line that cannot be used; the message names the option.
class OptionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole text as a decimal int, or nothing.
inline std::optional<int> WholeNumber(std::string_view s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

struct Size {
    int width = 0, height = 0;
};

// "WIDTHxHEIGHT" (--window, --screen), each side lo..hi; the message names the option.
inline Size SizeOption(std::string_view option, std::string_view s, int lo, int hi,
                       std::string_view example) {
    const std::size_t x = s.find('x');
    std::optional<int> w, h;
    if (x != std::string_view::npos) {
        w = WholeNumber(s.substr(0, x));
        h = WholeNumber(s.substr(x + 1));
    }
    if (!w || !h || *w < lo || *h < lo || *w > hi || *h > hi)
        throw OptionError(std::string(option) + " wants WIDTHxHEIGHT, each " + std::to_string(lo) +
                          ".." + std::to_string(hi) + ", like " + std::string(example) +
                          ", not \"" + std::string(s) + "\"");
    return {*w, *h};
}

// "--safe-area T,R,B,L": the insets in pixels, top, right, bottom, left; each 0..100000.
inline engine::SafeInsets SafeAreaInsets(std::string_view s) {
    int v[4] = {};
    std::size_t at = 0;
    bool ok = true;
    for (int k = 0; k < 4 && ok; ++k) {
        const std::size_t comma = k < 3 ? s.find(',', at) : s.size();
        if (comma == std::string_view::npos) {
            ok = false;
            break;
        }
        const std::optional<int> n = WholeNumber(s.substr(at, comma - at));
        ok = n && *n >= 0 && *n <= 100000;
        if (ok) v[k] = *n;
        at = comma + 1;
    }
    if (!ok)
        throw OptionError(
            "--safe-area wants TOP,RIGHT,BOTTOM,LEFT in whole pixels, like "
            "110,0,60,0, not \"" +
            std::string(s) + "\"");
    return {v[0], v[1], v[2], v[3]};
}

// Steps through argv after argv[0], one option at a time.
class ArgWalker {
public:
    ArgWalker(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    // Moves to the next option; false at the end.
    bool Next() {
        if (++i_ >= argc_) return false;
        name_ = argv_[i_];
        hasInline_ = false;
        inline_ = {};
        if (const std::size_t eq = name_.find('='); name_.starts_with("--") && eq != name_.npos) {
            hasInline_ = true;
            inline_ = name_.substr(eq + 1);
            name_ = name_.substr(0, eq);
        }
        return true;
    }
    // The option's name, without an "=value" part.
    std::string_view name() const { return name_; }
    // The option as written.
    std::string_view raw() const { return argv_[i_]; }
    // Its value: after "=", or the next argument.
    std::string Value() {
        if (hasInline_) return std::string(inline_);
        if (i_ + 1 >= argc_) throw OptionError(std::string(name_) + " needs a value");
        return argv_[++i_];
    }
    // For a flag: refuses "--flag=value".
    void NoValue() const {
        if (hasInline_) throw OptionError(std::string(name_) + " takes no value");
    }

private:
    int argc_;
    const char* const* argv_;
    int i_ = 0;
    std::string_view name_;
    // A flag and a plain view, not std::optional: GCC 12 at -O3 misreads the optional's
    // engaged state as maybe-uninitialised.
    bool hasInline_ = false;
    std::string_view inline_;
};

}  // namespace cli

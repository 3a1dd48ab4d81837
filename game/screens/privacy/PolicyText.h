// The privacy policy's text: read from the shipped file, the contact put in, broken into lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/Platform.h"

namespace PolicyText {

// The entry among the shipped assets.
inline constexpr std::string_view kFile = "privacy/policy.txt";
// Stands in the file wherever the contact the build sets goes.
inline constexpr std::string_view kContactMark = "{contact}";

// What stands in the panel when the file cannot be read: short, but it still says what is kept,
// what the ads may collect and whom to ask.
inline constexpr std::string_view kFallback =
    "# Privacy policy\n"
    "\n"
    "The full policy could not be read from this copy of the game.\n"
    "\n"
    "Plugboard keeps your progress and your sound and music settings on this device only. Its "
    "advertisements come from an advertising network, which may collect your device's "
    "advertising identifier, IP address and model to show and count them.\n"
    "\n"
    "Questions: {contact}";

// One line of the panel. A paragraph's lines follow each other; an empty line separates
// paragraphs.
struct Line {
    std::string text;
    bool heading = false;
};

// The text with every contact mark replaced by `contact`.
std::string WithContact(std::string_view text, std::string_view contact);

// The shipped policy, contact put in. When the file is missing, unreadable, empty or not text,
// logs an error naming the file and what is wrong, and gives the fallback instead.
std::string Load(const engine::Platform& platform, const std::string& contact);

// How wide `text` is, in canvas units, at the body size or at the heading size.
using Measure = std::function<float(std::string_view text, bool heading)>;

// Breaks the text into lines no wider than `width`: a source line starting with "# " is a
// heading, an empty one a paragraph break, any other a paragraph wrapped at its blanks (a word
// wider than a line is broken between its characters). Runs of empty lines count as one, and
// none stands between a heading and what follows it.
std::vector<Line> Wrap(std::string_view text, float width, const Measure& measure);

}  // namespace PolicyText

// The <sprite=N> tag parser.
#include "engine/ui/RichText.h"

namespace engine {
namespace {

// The parser walks the text once from left to right, with plainFrom marking the start of the text
// not yet emitted. A complete tag flushes that text through AddText and then adds its sprite run,
// so runs come out in source order.
void AddText(std::vector<TextRun>& out, std::string_view text) {
    if (text.empty()) return;
    if (!out.empty() && out.back().kind == TextRun::Kind::Text) {
        out.back().text.append(text);
    } else {
        out.push_back({TextRun::Kind::Text, std::string(text), -1});
    }
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    static constexpr std::string_view kOpen = "<sprite=";
    std::vector<TextRun> out;
    std::size_t plainFrom = 0;
    std::size_t at = 0;
    while ((at = text.find(kOpen, at)) != std::string_view::npos) {
        std::size_t i = at + kOpen.size();
        int value = 0, digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 10) {
            // A tenth digit is counted but not added, so value stays within int, and the count
            // then rejects the tag.
            value = digits < 9 ? value * 10 + (text[i] - '0') : value;
            ++digits;
            ++i;
        }
        if (digits == 0 || digits > 9 || i >= text.size() || text[i] != '>') {
            ++at;  // not a tag: its characters stay text
            continue;
        }
        AddText(out, text.substr(plainFrom, at - plainFrom));
        out.push_back({TextRun::Kind::Sprite, {}, value});
        at = plainFrom = i + 1;
    }
    AddText(out, text.substr(plainFrom));
    return out;
}

}  // namespace engine

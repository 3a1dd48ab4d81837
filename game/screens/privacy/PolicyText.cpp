// PolicyText: the shipped policy read and checked, and broken into the panel's lines.
#include "game/screens/privacy/PolicyText.h"

#include <cstddef>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace PolicyText {
namespace {

// Why `text` cannot be shown as the policy, or empty when it can.
std::string Problem(std::string_view text) {
    if (text.find('\0') != std::string_view::npos) return "is not text (it holds NUL bytes)";
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80           ? 1
                                   : (lead >> 5) == 0x06 ? 2
                                   : (lead >> 4) == 0x0E ? 3
                                   : (lead >> 3) == 0x1E ? 4
                                                         : 0;
        bool ok = length != 0 && at + length <= text.size();
        for (std::size_t k = 1; ok && k < length; ++k)
            ok = (static_cast<unsigned char>(text[at + k]) >> 6) == 0x02;
        if (!ok) return "is not UTF-8 text (a bad byte at offset " + std::to_string(at) + ")";
        at += length;
    }
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return "holds no text";
    return {};
}

std::string_view Trimmed(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

// Appends the lines of one paragraph.
void WrapParagraph(std::string_view paragraph, bool heading, float width, const Measure& measure,
                   std::vector<Line>& out) {
    std::string line;
    const auto flush = [&] {
        if (!line.empty()) out.push_back({line, heading});
        line.clear();
    };
    std::size_t at = 0;
    while (at < paragraph.size()) {
        const std::size_t start = paragraph.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) break;
        std::size_t end = paragraph.find_first_of(" \t", start);
        if (end == std::string_view::npos) end = paragraph.size();
        const std::string_view word = paragraph.substr(start, end - start);
        at = end;
        const std::string joined =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure(joined, heading) <= width) {
            line = joined;
            continue;
        }
        flush();
        if (measure(word, heading) <= width) {
            line = word;
            continue;
        }
        // Wider than a whole line (a long address): broken between characters.
        for (std::size_t c = 0; c < word.size();) {
            std::size_t next = c;
            engine::NextCodepoint(word, next);
            std::string longer = line + std::string(word.substr(c, next - c));
            if (!line.empty() && measure(longer, heading) > width) {
                flush();
                longer = std::string(word.substr(c, next - c));
            }
            line = std::move(longer);
            c = next;
        }
    }
    flush();
}

}  // namespace

std::string WithContact(std::string_view text, std::string_view contact) {
    std::string out;
    out.reserve(text.size() + contact.size());
    for (std::size_t at = 0;;) {
        const std::size_t mark = text.find(kContactMark, at);
        out.append(text.substr(at, mark == std::string_view::npos ? mark : mark - at));
        if (mark == std::string_view::npos) return out;
        out.append(contact);
        at = mark + kContactMark.size();
    }
}

std::string Load(const engine::Platform& platform, const std::string& contact) {
    const std::string entry(kFile);
    const std::string location = platform.Assets().Describe(entry);
    const engine::AssetText asset = platform.FetchStreamingAsset(entry);
    std::string problem;
    if (!asset.ok) {
        // The error names the entry first, as this message does already.
        std::string why = asset.error;
        if (why.starts_with(location + ": ")) why.erase(0, location.size() + 2);
        problem = "cannot be read: " + why;
    } else {
        problem = Problem(asset.text);
    }
    if (!problem.empty()) {
        engine::PlatformLog(engine::LogSeverity::Error,
                            location + ": the privacy policy " + problem +
                                "; the panel shows a short summary instead");
        return WithContact(kFallback, contact);
    }
    return WithContact(asset.text, contact);
}

std::vector<Line> Wrap(std::string_view text, float width, const Measure& measure) {
    std::vector<Line> out;
    bool pendingBreak = false;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view source = Trimmed(text.substr(at, end - at));
        at = end + 1;
        if (source.empty()) {
            // A heading stays with the paragraph under it.
            pendingBreak = !out.empty() && !out.back().heading;
            continue;
        }
        if (pendingBreak) out.push_back({});
        pendingBreak = false;
        const bool heading = source.starts_with("# ");
        WrapParagraph(heading ? Trimmed(source.substr(2)) : source, heading, width, measure, out);
    }
    return out;
}

}  // namespace PolicyText

// The privacy policy's text: the shipped file read with the contact put in, a broken or missing
// file named in the log with the summary shown instead, and the lines the panel breaks it into.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/screens/privacy/PolicyText.h"

namespace {

namespace fs = std::filesystem;
using PolicyText::Line;

// Every character is 10 units wide, so widths are easy to reason about.
float TenEach(std::string_view s, bool heading) {
    // Headings count double: "What the game keeps" has 19 characters, so it measures 380, which
    // must break at width 300 but fits in 420.
    return static_cast<float>(s.size()) * (heading ? 20.0f : 10.0f);
}

// Splits at any whitespace and drops a lone "#", so the source text with its heading marks
// compares equal to wrapped lines that no longer show them.
std::vector<std::string> Words(std::string_view text) {
    std::istringstream in{std::string(text)};
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        if (w != "#") out.push_back(w);
    return out;
}

// The newline after each line keeps its last word apart from the first word of the next one when
// Words splits the result.
std::string Joined(const std::vector<Line>& lines) {
    std::string out;
    for (const Line& l : lines)
        out += l.text + "\n";
    return out;
}

TEST(PolicyTextTest, WrapKeepsEveryWordInOrderAndEveryLineWithinTheWidth) {
    const std::string text =
        "# What the game keeps\n"
        "\n"
        "Plugboard keeps your progress and your two settings on this device only.\n"
        "\n\n\n"
        "The game itself sends nothing anywhere.\n"
        "# Advertisements\n"
        "They come from an advertising network.\n";
    // The two narrow widths force breaks. The longest paragraph has 72 characters, 720 units, so
    // at 2000 each paragraph stays on one line.
    for (const float width : {300.0f, 420.0f, 2000.0f}) {
        SCOPED_TRACE(width);
        const std::vector<Line> lines = PolicyText::Wrap(text, width, TenEach);
        EXPECT_EQ(Words(Joined(lines)), Words(text));
        for (const Line& l : lines) {
            EXPECT_LE(TenEach(l.text, l.heading), width) << l.text;
            EXPECT_FALSE(l.text.starts_with(" ") || l.text.ends_with(" ")) << l.text;
        }
        // Fatal, because front() and back() below must not be called on an empty vector.
        ASSERT_FALSE(lines.empty());
        EXPECT_TRUE(lines.front().heading);
        EXPECT_FALSE(lines.front().text.starts_with("#")) << "the mark is not shown";
        // One empty line between paragraphs however many the file has, none under a heading.
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            EXPECT_FALSE(lines[i].text.empty() && lines[i + 1].text.empty()) << "at " << i;
            // The line after a heading may be its own continuation when the heading itself is
            // wrapped, so only emptiness is checked.
            if (lines[i].heading) {
                EXPECT_FALSE(lines[i + 1].text.empty()) << "at " << i;
            }
        }
        // The text ends in a newline, which must not leave an empty line at the end.
        EXPECT_FALSE(lines.back().text.empty());
    }
}

// A line holds 10 characters here and the address has 36, so it needs at least four lines. It
// starts on a line of its own even though "Write to" leaves a little room. Its last piece cannot
// share a line with "today" if the cuts fall at 10, 10, 10 and 6, since 6 + 1 + 5 is 12.
TEST(PolicyTextTest, WrapBreaksAWordWiderThanALineBetweenItsCharacters) {
    const std::vector<Line> lines =
        PolicyText::Wrap("Write to averyveryverylongaddress@example.org today", 100, TenEach);
    std::string rejoined;
    for (const Line& l : lines) {
        EXPECT_LE(TenEach(l.text, false), 100) << l.text;
        rejoined += l.text;
    }
    EXPECT_EQ(lines.front().text, "Write to");
    EXPECT_EQ(lines.back().text, "today");
    // The spaces at the line breaks are swallowed while the one inside "Write to" stays, and the
    // cut word loses no character and gains no hyphen.
    EXPECT_EQ(rejoined, "Write toaveryveryverylongaddress@example.orgtoday");
}

TEST(PolicyTextTest, EveryContactMarkTakesTheContact) {
    EXPECT_EQ(PolicyText::WithContact("a {contact} b {contact}", "me@example.org"),
              "a me@example.org b me@example.org");
    EXPECT_EQ(PolicyText::WithContact("no mark", "x"), "no mark");
    EXPECT_EQ(PolicyText::WithContact("{contact}", ""), "");
}

TEST(PolicyTextTest, TheShippedPolicyReadsWithTheContactPutIn) {
    engine::HeadlessPlatform platform(PLUGBOARD_ASSETS_DIR);
    std::vector<std::string> errors;
    const engine::LogSink previous =
        engine::SetLogSink([&](engine::LogSeverity s, std::string_view text) {
            if (s == engine::LogSeverity::Error) errors.emplace_back(text);
        });
    const std::string text = PolicyText::Load(platform, "privacy@example.org");
    // Put back before the checks, because the sink refers to the local errors vector and must not
    // outlive it.
    engine::SetLogSink(previous);
    // The streamed message is evaluated only when the check fails, and then errors has a first
    // element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(text.find(PolicyText::kContactMark), std::string::npos);
    EXPECT_NE(text.find("privacy@example.org"), std::string::npos);
    // What it must tell: what is kept and where, what the ads may collect.
    for (const char* says : {"progress", "on this device only", "advertising identifier",
                             "IP address", "advertising network"})
        EXPECT_NE(text.find(says), std::string::npos) << says;
    EXPECT_NE(text.find("# "), std::string::npos) << "it has headings";
}

// Each test gets its own temporary folder as the asset root. The process id in the name keeps test
// processes running at the same time apart, and SetUp clears the folder first in case an earlier
// run left one behind.
class BrokenPolicyTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-policy-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "privacy");
    }
    void TearDown() override { fs::remove_all(dir); }
    void Write(const std::string& bytes) {
        // Binary mode writes the bytes unchanged, and the temporary stream is closed at the end of
        // the statement, so a following Load sees the whole file.
        std::ofstream(dir / "privacy" / "policy.txt", std::ios::binary) << bytes;
    }
    // The text Load gives, and the error lines it logged.
    std::string Load(std::vector<std::string>& errors) {
        engine::HeadlessPlatform platform(dir.string());
        const engine::LogSink previous =
            engine::SetLogSink([&](engine::LogSeverity s, std::string_view text) {
                if (s == engine::LogSeverity::Error) errors.emplace_back(text);
            });
        std::string text = PolicyText::Load(platform, "ask@example.org");
        engine::SetLogSink(previous);
        return text;
    }
    fs::path dir;
};

TEST_F(BrokenPolicyTest, AMissingOrBrokenFileIsNamedAndTheSummaryShows) {
    struct Case {
        const char* name;
        std::string bytes;  // not written for "missing"
        const char* why;
    };
    // The binary case gives its length, 6, because the string would otherwise end at its zero
    // byte. In the latin-1 case the bad byte follows the three letters "Caf", hence offset 3. The
    // last case stops after two bytes of a three-byte character.
    const std::vector<Case> cases{
        {"missing", "", "cannot be read"},
        {"empty", " \n\n\t", "holds no text"},
        {"binary", std::string("PNG\0\x01\x02", 6), "is not text"},
        {"latin-1", "Caf\xe9 policy", "is not UTF-8 text (a bad byte at offset 3)"},
        {"cut short", "ends in \xe2\x82", "is not UTF-8 text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing a file that is not there is no error, so this works on the first pass too and
        // no case sees the bytes of the one before.
        fs::remove(dir / "privacy" / "policy.txt");
        if (std::string(c.name) != "missing") Write(c.bytes);
        std::vector<std::string> errors;
        const std::string text = Load(errors);
        // Exactly one error, and fatal otherwise, since errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("privacy/policy.txt"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
        // The summary has the contact put in as well, so the player can still see whom to ask when
        // the file is unusable.
        EXPECT_EQ(text, PolicyText::WithContact(PolicyText::kFallback, "ask@example.org"));
        EXPECT_NE(text.find("ask@example.org"), std::string::npos);
    }
}

TEST_F(BrokenPolicyTest, AFileInUtf8WithAccentsIsTakenAsItIs) {
    // Covers characters of two, three and four bytes, with the contact mark between them, so that
    // the UTF-8 check and the replacement must both leave the neighbouring bytes alone.
    Write("# Confidentialit\xc3\xa9\n\nContact\xc2\xa0: {contact} \xe2\x80\x94 \xf0\x9f\x94\x92\n");
    std::vector<std::string> errors;
    EXPECT_EQ(Load(errors),
              "# Confidentialit\xc3\xa9\n\nContact\xc2\xa0: ask@example.org "
              "\xe2\x80\x94 \xf0\x9f\x94\x92\n");
    EXPECT_TRUE(errors.empty());
}

}  // namespace

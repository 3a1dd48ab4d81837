// The preference file reader on arbitrary bytes: never a crash; the values it keeps, written
// out again, read back whole and equal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "tests/fuzz/FuzzCheck.h"

// Reads the input, writes out what was kept, reads that text again and compares the two results.
// Problems and dropped keys are tolerated in the first read but not in the second, whose text came
// from the writer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const engine::PreferenceFileContents read = engine::ReadPreferenceText(fuzz::Text(data, size));
    if (!read.rootIsObject) {
        fuzz::Require(read.strings.empty() && read.floats.empty(),
                      "values kept from a text that is no object");
        return 0;
    }
    // Both maps are written into one text, so a key may belong to one kind only.
    for (const auto& [key, value] : read.strings) {
        fuzz::Require(!read.floats.contains(key), "key \"" + key + "\" is both kinds");
    }
    const std::string written = engine::PreferenceFileText(read.strings, read.floats);
    const engine::PreferenceFileContents again = engine::ReadPreferenceText(written);
    fuzz::Require(again.rootIsObject && again.problems.empty() && again.droppedKeys.empty(),
                  "the written file does not read whole: " + written);
    // Floats must match exactly; a NaN would fail here, being unequal to itself.
    fuzz::Require(again.strings == read.strings && again.floats == read.floats,
                  "the written file reads back other values: " + written);
    return 0;
}

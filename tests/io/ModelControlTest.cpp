// A recipe control drives a macro only when the sound carries that macro under the expected name.
#include "io/ModelRecipe.h"

#include "model/RelativeMacro.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace kestrune::io {
namespace {

// Plants raw name bytes in the macro slot that a control id selects and checks what MatchesMacro
// answers. A plain id matches with no macro and an empty name; a macro id needs a present macro
// whose stored name, ending at its first zero byte or at byte 48, equals the expected one byte for
// byte.
TEST(ModelControl, MatchesMacroOnlyUnderTheExactName)
{
    const std::string full48(48, 'm');
    const struct {
        const char* what;
        dsp::ControlId id;
        std::string expected;
        bool present;
        std::string stored; // the macro's 48-byte field, zero-padded
        bool matches;
    } rows[] = {
        {"a plain control", 0, "", false, "", true},
        {"the last plain id", 225, "", false, "", true},
        {"same name", 177, "Horn / Breath", true, "Horn / Breath", true},
        {"macro 8", 184, "Eight", true, "Eight", true},
        {"absent macro", 177, "Horn / Breath", false, "Horn / Breath", false},
        {"one byte differs", 177, "Horn / Breath", true, "Horn / breath", false},
        {"stored name shorter", 177, "Horn / Breath", true, "Horn / Breat", false},
        {"stored name longer", 177, "Horn / Breath", true, "Horn / Breath ", false},
        {"bytes after the zero are ignored", 178, "Bloom", true, std::string("Bloom\0junk", 10), true},
        {"unterminated field ends at 48 bytes", 179, full48, true, full48, true},
        {"unterminated field against 47 bytes", 179, full48.substr(0, 47), true, full48, false},
        {"empty stored name", 180, "x", true, "", false},
    };
    for (const auto& row : rows) {
        dsp::Patch patch;
        // Plain ids have no slot, and subtracting would index outside the array; 177 gives slot 0
        // and 184 slot 7.
        if (dsp::IsMacroControl(row.id)) {
            dsp::RelativeMacro& macro = patch.macro[row.id - dsp::kFirstMacroControl];
            macro.present = row.present;
            // Copies by length, since strcpy would stop at Bloom's inner zero and add a 49th byte
            // after 48 m's; stored may hold 48 bytes at most.
            std::memcpy(macro.name, row.stored.data(), row.stored.size());
        }
        const ModelControl control{row.id, "L", "", row.expected};
        EXPECT_EQ(control.MatchesMacro(patch), row.matches) << row.what;
    }
}

} // namespace
} // namespace kestrune::io

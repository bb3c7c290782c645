// Section preset files and the remembered-locations list, on real files in a private settings
// folder.
#include "host/SectionPresets.h"
#include "host/SettingsFolder.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace kestrune::desktop {
namespace {

// Gives each test its own settings folder by way of the override, so presets and location lists
// written by one test are not seen by the next and the user's real settings stay untouched.
class SectionPresets : public ::testing::Test {
protected:
    void SetUp() override
    {
        before = GetSettingsFolderOverride();
        folder = root.getFile();
        // TemporaryFile only picks an unused path, so the folder has to be created before it
        // becomes the settings folder.
        ASSERT_TRUE(folder.createDirectory().wasOk());
        SetSettingsFolderOverride(folder);
    }
    void TearDown() override
    {
        // The earlier override comes back before the folder goes, so the override does not point
        // at a deleted folder. The delete is recursive because tests leave subfolders behind,
        // which root's own clean-up would not remove.
        SetSettingsFolderOverride(before);
        folder.deleteRecursively();
    }

    // Turns a thrown std::runtime_error into its message, so a table row can compare success and
    // failure as plain strings. An exception of another type passes through and fails the test.
    static std::string FailureOf(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const std::runtime_error& error) {
            return error.what();
        }
        return "no failure";
    }

    // Creates an empty file outside the Presets folder, parent folder included. The file has to
    // exist on disk because the locations list drops entries whose file is missing.
    juce::File Existing(const juce::String& name)
    {
        const auto file = folder.getChildFile("elsewhere").getChildFile(name);
        EXPECT_TRUE(file.create().wasOk());
        return file;
    }

    juce::TemporaryFile root;
    juce::File folder, before;
};

// One message covers a wrong kind, version or root element as well as text that does not parse as
// XML, so a caller cannot tell these cases apart by it.
constexpr const char* kWrongSection = "This preset belongs to a different section or has an unsupported format";

TEST_F(SectionPresets, SameNameTwiceGetsJuceNumberingAndReadsBack)
{
    // The outer blanks and the colon are removed, so \" Pad:1 \" is stored as Pad1. Writing the
    // same name again must not overwrite the first file; the second one gets the number (2).
    const auto first = WriteSectionPreset("Chords", " Pad:1 ", "<Chords a=\"1\"/>");
    const auto second = WriteSectionPreset("Chords", " Pad:1 ", "second");
    EXPECT_EQ(first, folder.getChildFile("Presets/Chords/Pad1.kestrune-preset"));
    EXPECT_EQ(second.getFileName(), "Pad1(2).kestrune-preset");
    EXPECT_EQ(ReadSectionPreset(first, "Chords"), "<Chords a=\"1\"/>");
    EXPECT_EQ(ReadSectionPreset(second, "Chords"), "second");
    EXPECT_EQ(ListSectionPresets("Chords"), juce::Array<juce::File>({second, first})) << "\"(\" sorts before \".\"";
    EXPECT_TRUE(ListSectionPresets("Progressions").isEmpty());

    // Reading back through ReadSectionPreset only proves that writer and reader agree. Parsing the
    // raw file pins down the root name and attributes that files already on disk depend on.
    const auto xml = juce::parseXML(first);
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->getTagName(), "KestrunePreset");
    EXPECT_EQ(xml->getStringAttribute("version"), "1");
    EXPECT_EQ(xml->getStringAttribute("kind"), "Chords");
}

TEST_F(SectionPresets, NamesAndPayloadSizesOnWriting)
{
    // Each x is one byte in UTF-8, so this is exactly 1048576 bytes, the largest payload accepted;
    // the last row adds one byte to cross the limit.
    const juce::String atLimit = juce::String::repeatedString("x", 1024 * 1024);
    struct Row {
        const char* what;
        juce::String name, payload;
        std::string failure; // empty: written
        juce::String fileName = {};
    };
    // A name is judged after cleaning: \"///\" has nothing left, and \" .. \" becomes the name of
    // the parent folder, so both are refused. \"../up\\x\" only loses its separators and stays
    // usable as \"..upx\", which can no longer lead out of the section's folder.
    const Row rows[] = {
        {"only removed characters", "///", "p", "Enter a preset name; preset data must be under 1 MB"},
        {"only blanks", "   ", "p", "Enter a preset name; preset data must be under 1 MB"},
        {"dot", ".", "p", "Enter a preset name; preset data must be under 1 MB"},
        {"dot dot", " .. ", "p", "Enter a preset name; preset data must be under 1 MB"},
        {"path separators stripped", "../up\\x", "p", "", "..upx.kestrune-preset"},
        {"100 characters cut to 80", juce::String::repeatedString("n", 100), "p", "",
         juce::String::repeatedString("n", 80) + ".kestrune-preset"},
        {"empty payload", "Empty", "", "", "Empty.kestrune-preset"},
        {"payload of exactly 1 MiB", "Big", atLimit, "", "Big.kestrune-preset"},
        {"payload one byte over", "Bigger", atLimit + "y", "Enter a preset name; preset data must be under 1 MB"},
    };
    for (const auto& row : rows) {
        juce::File written;
        const auto failure = FailureOf([&] { written = WriteSectionPreset("Expressions", row.name, row.payload); });
        if (!row.failure.empty()) {
            EXPECT_EQ(failure, row.failure) << row.what;
            continue;
        }
        ASSERT_EQ(failure, "no failure") << row.what;
        EXPECT_EQ(written.getParentDirectory(), SectionPresetFolder("Expressions")) << row.what;
        EXPECT_EQ(written.getFileName(), row.fileName) << row.what;
        // This also shows that the reader accepts a payload of exactly 1 MiB: as base64 it takes
        // 1398104 characters, which stays below the reader's 2 MiB file limit.
        EXPECT_EQ(ReadSectionPreset(written, "Expressions"), row.payload) << row.what;
    }
}

TEST_F(SectionPresets, DamagedOrForeignFilesAreRefused)
{
    const juce::String good = juce::Base64::toBase64("chord text");
    // 1048579 bytes become 1398108 base64 characters, still under 2 MiB, so it is the payload
    // limit and not the file limit that has to refuse this row.
    const juce::String big = juce::Base64::toBase64(juce::String::repeatedString("z", 1024 * 1024 + 3));
    struct Row {
        const char* what;
        juce::String text;
        std::string failure; // empty: reads as "chord text"
    };
    // The expected message shows which check refuses a file: its size first of all, then its XML
    // structure and header, then the base64 text and what it decodes to. The root name may differ
    // in case, but the kind may not. The line break falls between two whole groups of four
    // characters and is refused all the same. The oversized file is valid apart from its trailing
    // blanks, so only its length can be the reason.
    const Row rows[] = {
        {"good", "<KestrunePreset version=\"1\" kind=\"Chords\">" + good + "</KestrunePreset>", ""},
        {"root name in another case", "<kestrunepreset version=\"1\" kind=\"Chords\">" + good + "</kestrunepreset>", ""},
        {"kind of another section", "<KestrunePreset version=\"1\" kind=\"Progressions\">" + good + "</KestrunePreset>",
         kWrongSection},
        {"kind in another case", "<KestrunePreset version=\"1\" kind=\"chords\">" + good + "</KestrunePreset>",
         kWrongSection},
        {"version 2", "<KestrunePreset version=\"2\" kind=\"Chords\">" + good + "</KestrunePreset>", kWrongSection},
        {"no version", "<KestrunePreset kind=\"Chords\">" + good + "</KestrunePreset>", kWrongSection},
        {"other root", "<Preset version=\"1\" kind=\"Chords\">" + good + "</Preset>", kWrongSection},
        {"not XML", "chord text", kWrongSection},
        {"unclosed", "<KestrunePreset version=\"1\" kind=\"Chords\">" + good, kWrongSection},
        {"entity declaration", "<!DOCTYPE x [<!ENTITY e \"y\">]><KestrunePreset version=\"1\" kind=\"Chords\">&e;"
                               "</KestrunePreset>", kWrongSection},
        {"line break in base64", "<KestrunePreset version=\"1\" kind=\"Chords\">" + good.substring(0, 4) + "\n"
                                 + good.substring(4) + "</KestrunePreset>", "Invalid preset data"},
        {"processing instruction in the text", "<KestrunePreset version=\"1\" kind=\"Chords\">ve<?x?>e", kWrongSection},
        {"second declaration", "<?xml version=\"1.0\"?><KestrunePreset version=\"1\" kind=\"Chords\">" + good
                               + "<?x?></KestrunePreset>", kWrongSection},
        {"leading declaration after blanks", "\n <?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KestrunePreset "
                                             "version=\"1\" kind=\"Chords\">" + good + "</KestrunePreset>", ""},
        {"not base64", "<KestrunePreset version=\"1\" kind=\"Chords\">%%%%</KestrunePreset>", "Invalid preset data"},
        {"payload that is not UTF-8 text", "<KestrunePreset version=\"1\" kind=\"Chords\">wL4=</KestrunePreset>",
         "Invalid preset data"},
        {"payload over 1 MiB", "<KestrunePreset version=\"1\" kind=\"Chords\">" + big + "</KestrunePreset>",
         "Invalid preset data"},
        {"file over 2 MiB", "<KestrunePreset version=\"1\" kind=\"Chords\">" + good + "</KestrunePreset>"
                            + juce::String::repeatedString(" ", 2 * 1024 * 1024), "Preset is missing or too large"},
    };
    const auto file = folder.getChildFile("p.kestrune-preset");
    for (const auto& row : rows) {
        ASSERT_TRUE(file.replaceWithText(row.text));
        // Declared inside the loop so that text read for an earlier row cannot make a later one
        // pass.
        juce::String payload;
        const auto failure = FailureOf([&] { payload = ReadSectionPreset(file, "Chords"); });
        if (row.failure.empty()) {
            EXPECT_EQ(failure, "no failure") << row.what;
            EXPECT_EQ(payload, "chord text") << row.what;
        } else {
            EXPECT_EQ(failure, row.failure) << row.what;
        }
    }
    // A lead byte of a multi-byte sequence with nothing to follow it once led the XML parser past
    // the end of the text.
    const char malformed[] = "<KestrunePreset version=\"1\" kind=\"Chords\"></\xff\xff\xff\xffKestrunePreset>";
    // Written as raw bytes because 0xff is not valid in UTF-8 text; the - 1 leaves out the
    // terminating zero of the array.
    ASSERT_TRUE(file.replaceWithData(malformed, sizeof(malformed) - 1));
    EXPECT_EQ(FailureOf([&] { ReadSectionPreset(file, "Chords"); }), kWrongSection);
    EXPECT_EQ(FailureOf([&] { ReadSectionPreset(folder.getChildFile("missing.kestrune-preset"), "Chords"); }),
              "Preset is missing or too large");
    // A folder exists but is not a file, so it gets the same answer as a missing preset.
    EXPECT_EQ(FailureOf([&] { ReadSectionPreset(folder, "Chords"); }), "Preset is missing or too large");
}

TEST_F(SectionPresets, LocationsListDropsMissingRelativeAndRepeatedEntries)
{
    const auto a = Existing("a.kestrune-layout"), b = Existing("b.kestrune-layout");
    const auto gone = folder.getChildFile("gone.kestrune-layout");
    const auto list = SectionPresetFolder("Layouts").getChildFile("locations.xml");
    ASSERT_TRUE(list.getParentDirectory().createDirectory().wasOk());
    // The root name does not matter and File matches in any case. Of the seven entries, the
    // missing file, the relative path, the folder, the Other element and the second mention of a
    // are dropped. b is kept only through its absolute FILE entry, which leaves a, then b, in file
    // order.
    ASSERT_TRUE(list.replaceWithText("<Anything><File path=\"" + a.getFullPathName() + "\"/><file path=\""
                                     + gone.getFullPathName() + "\"/><File path=\"elsewhere/b.kestrune-layout\"/>"
                                     "<File path=\"" + folder.getFullPathName() + "\"/><Other path=\""
                                     + b.getFullPathName() + "\"/><FILE path=\"" + b.getFullPathName()
                                     + "\"/><File path=\"" + a.getFullPathName() + "\"/></Anything>"));
    EXPECT_EQ(ReadPresetLocations("Layouts"), (std::vector<juce::File>{a, b}));
    EXPECT_TRUE(ReadPresetLocations("Sounds").empty());

    // A damaged list reads as empty instead of throwing. The first text names a file that exists
    // but never closes its root, so entries ahead of the damage are not salvaged.
    for (const auto& damaged : juce::StringArray{juce::String("<PresetLocations><File path=\"") + a.getFullPathName() + "\"/>",
                                "<!DOCTYPE x><PresetLocations/>",
                                "<PresetLocations>" + juce::String::repeatedString(" ", 1024 * 1024) + "</PresetLocations>"}) {
        ASSERT_TRUE(list.replaceWithText(damaged));
        EXPECT_TRUE(ReadPresetLocations("Layouts").empty()) << damaged.substring(0, 40);
    }
}

TEST_F(SectionPresets, AddingALocationMovesItFrontKeeps128AndForgetsDeletedFiles)
{
    std::vector<juce::File> files;
    // One more than the list holds. Each addition goes to the front, so files[128] ends up first
    // and files[0], added earliest, falls off the end.
    for (int i = 0; i < 129; ++i)
        files.push_back(Existing("sound" + juce::String(i) + ".kestrune"));
    for (const auto& file : files)
        AddPresetLocation("Sounds", file);
    auto list = ReadPresetLocations("Sounds");
    ASSERT_EQ(list.size(), 128u);
    EXPECT_EQ(list.front(), files[128]);
    EXPECT_EQ(list.back(), files[1]) << "the oldest is dropped";

    // files[50] is already listed, so adding it moves it and the count stays at 128. Adding
    // files[7] is also a move, and the deleted files[100] drops out, which leaves 127 with
    // files[7] ahead of files[50].
    AddPresetLocation("Sounds", files[50]);
    ASSERT_TRUE(files[100].deleteFile());
    AddPresetLocation("Sounds", files[7]);
    list = ReadPresetLocations("Sounds");
    EXPECT_EQ(list.size(), 127u);
    EXPECT_EQ(list[0], files[7]);
    EXPECT_EQ(list[1], files[50]);
    EXPECT_EQ(std::count(list.begin(), list.end(), files[50]), 1);
    EXPECT_EQ(std::count(list.begin(), list.end(), files[100]), 0);
    EXPECT_FALSE(SectionPresetFolder("Sounds").findChildFiles(juce::File::findFiles, false, "*.tmp").size() > 0)
        << "no temporary file is left behind";
}

TEST_F(SectionPresets, FoldersThatCannotBeCreatedFailWithTheirMessages)
{
    // A file where the presets folder belongs: creating the kind's folder fails, as it would on
    // a read-only disk.
    ASSERT_TRUE(folder.getChildFile("Presets").replaceWithText("in the way"));
    // Existing still succeeds here, since it works in the \"elsewhere\" folder beside the blocking
    // file; the failure therefore comes from updating the list.
    EXPECT_EQ(FailureOf([&] { AddPresetLocation("Layouts", Existing("x.kestrune-layout")); }),
              "Could not update preset list");
    EXPECT_EQ(FailureOf([&] { WriteSectionPreset("Chords", "Pad", "p"); }), "Could not create preset folder");
    // The blocking file must survive both attempts: neither call may delete it to make room for a
    // folder.
    EXPECT_EQ(folder.getChildFile("Presets").loadFileAsString(), "in the way");
}

TEST_F(SectionPresets, AListThatCannotBeReplacedFailsAndLeavesTheTargetAlone)
{
    const auto a = Existing("a.kestrune");
    // This first call succeeds and creates the Sounds folder and its list, so the later failure
    // can only come from replacing the list, not from creating the folder.
    AddPresetLocation("Sounds", a);
    // A folder with content where the list belongs cannot be replaced by the written file.
    const auto list = SectionPresetFolder("Sounds").getChildFile("locations.xml");
    ASSERT_TRUE(list.deleteFile());
    // Creating \"kept\" also creates its parent, which turns locations.xml into a folder that is
    // not empty.
    ASSERT_TRUE(list.getChildFile("kept").create().wasOk());
    EXPECT_EQ(FailureOf([&] { AddPresetLocation("Sounds", Existing("b.kestrune")); }), "Could not update preset list");
    EXPECT_TRUE(list.getChildFile("kept").existsAsFile());
}

} // namespace
} // namespace kestrune::desktop

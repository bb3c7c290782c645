// "midi-settings.xml" as the standalone host reads and writes it, under a temporary HOME.
#include "MidiTestSupport.h"
#include "host/KestruneAudio.h"
#include "host/UntrustedXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <sys/stat.h>

namespace kestrune::desktop::test {
namespace {

// Builds a standalone host on scripted devices, with an empty set when none is given, so real MIDI
// inputs stay out of the tests. The constructor reads the settings file and writes it on a first
// start, so a TempHome has to exist before this is called.
std::unique_ptr<KestruneAudio> MakeStandalone(juce::MidiKeyboardState& keyboard,
                                              std::shared_ptr<ScriptedMidiDevices::State> devices = nullptr)
{
    if (devices == nullptr)
        devices = std::make_shared<ScriptedMidiDevices::State>();
    return std::make_unique<KestruneAudio>(keyboard, false, std::make_unique<ScriptedMidiDevices>(devices));
}

// One settings file and the values a host must report after loading it. Everything after `text` is
// an expectation.
struct LoadCase {
    const char* name;
    const char* text; // null: no file at all
    bool autoEnable;
    int channel;
    int bend;
    // The ids to plug in, each with the enabled state it must have after the first refresh.
    std::map<juce::String, bool> inputs;
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its output, where
// it would otherwise print the raw bytes of the struct.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class MidiSettingsLoad : public ::testing::TestWithParam<LoadCase> {};

TEST_P(MidiSettingsLoad, GivesTheClampedValuesOrTheDefaults)
{
    const LoadCase& c = GetParam();
    // The home and the file in it must be in place before the host is made, because loading
    // happens in the constructor.
    TempHome home;
    if (c.text != nullptr)
        home.WriteSettings(c.text);
    juce::MidiKeyboardState keyboard;
    auto devices = std::make_shared<ScriptedMidiDevices::State>();
    // The devices are plugged in before the refresh, which applies the stored choices to those
    // present.
    for (const auto& [id, enabled] : c.inputs)
        Plug(*devices, id);
    auto audio = MakeStandalone(keyboard, devices);

    EXPECT_EQ(audio->GetAutoEnableMidiInputs(), c.autoEnable);
    EXPECT_EQ(audio->GetMidiChannel(), c.channel);
    EXPECT_EQ(audio->GetPitchBendRange(), c.bend);
    // The stored choices decide each present device at the first refresh.
    audio->RefreshMidiInputs();
    for (const auto& [id, enabled] : c.inputs)
        EXPECT_EQ(audio->IsMidiInputEnabled(id), enabled) << id;
}

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// Out-of-range numbers go to the nearest limit: channel 20 becomes 16 and bend -3 becomes 0, and
// numbers too big for an int still end at 16 and 96. A value that is no number gives only its own
// default, but a file that cannot be parsed or has another root is dropped whole, so autoEnable
// stays true although the text says 0. The last argument names each test after its case, so the
// names must be unique and hold only characters GoogleTest allows.
INSTANTIATE_TEST_SUITE_P(
    Cases, MidiSettingsLoad,
    ::testing::Values(
        LoadCase{"NoFile", nullptr, true, 0, 2, {}},
        LoadCase{"Values", "<MidiSettings autoEnable=\"0\" channel=\"5\" bend=\"12\"/>", false, 5, 12, {}},
        LoadCase{"ChannelAboveRange", "<MidiSettings channel=\"20\" bend=\"-3\"/>", true, 16, 0, {}},
        LoadCase{"HugeNumbers", "<MidiSettings channel=\"99999999999\" bend=\"99999999999\"/>", true, 16, 96, {}},
        LoadCase{"NotNumbers", "<MidiSettings channel=\"five\" bend=\"2.5\"/>", true, 0, 2, {}},
        LoadCase{"OtherRoot", "<Settings autoEnable=\"0\" channel=\"3\"/>", true, 0, 2, {}},
        LoadCase{"Malformed", "<MidiSettings autoEnable=\"0\" channel=\"3\"><Input id=\"a\"></MidiSettings>", true, 0, 2, {}},
        LoadCase{"NotXml", "MidiSettings autoEnable=0 channel=3", true, 0, 2, {}},
        LoadCase{"Empty", "", true, 0, 2, {}},
        // An entity would otherwise expand into the channel.
        LoadCase{"EntityRefused",
                 "<!DOCTYPE MidiSettings [<!ENTITY ch \"7\">]><MidiSettings autoEnable=\"0\" channel=\"&ch;\"/>",
                 true, 0, 2, {}},
        LoadCase{"Inputs",
                 "<MidiSettings autoEnable=\"1\"><Input id=\"a\" enabled=\"0\"/><Input id=\"b\" enabled=\"1\"/>"
                 "<Input id=\"\" enabled=\"1\"/></MidiSettings>",
                 true, 0, 2, {{"a", false}, {"b", true}}},
        // "enabled" missing means disabled, whatever autoEnable says.
        LoadCase{"InputWithoutEnabled", "<MidiSettings><Input id=\"c\"/></MidiSettings>", true, 0, 2, {{"c", false}}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(MidiSettingsFile, FirstStartWritesTheDefaults)
{
    TempHome home;
    juce::MidiKeyboardState keyboard;
    // Construction alone has to create the file; no setter is called.
    auto audio = MakeStandalone(keyboard);
    const juce::String text = home.ReadSettings();
    EXPECT_TRUE(text.startsWith(kDeclaration)) << text;
    EXPECT_TRUE(text.contains("<MidiSettings autoEnable=\"1\" channel=\"0\" bend=\"2\"/>")) << text;
}

TEST(MidiSettingsFile, EverySetterWritesTheFileWithInputsInAscendingOrder)
{
    TempHome home;
    juce::MidiKeyboardState keyboard;
    auto devices = std::make_shared<ScriptedMidiDevices::State>();
    // Plugged in out of order on purpose, so the ascending order in the file has to come from the
    // host.
    for (const char* id : {"zeta", "alpha", "mid"})
        Plug(*devices, id);
    auto audio = MakeStandalone(keyboard, devices);
    // The refresh gives all three devices an entry, enabled because auto-enable is on by default.
    audio->RefreshMidiInputs();
    audio->SetMidiInputEnabled("mid", false);
    // The file must hold the clamped values, 16 and 0, not the ones passed in.
    audio->SetMidiChannel(20);
    audio->SetPitchBendRange(-3);
    // Switching this off last must not touch known devices: alpha and zeta stay at 1.
    audio->SetAutoEnableMidiInputs(false);

    const auto root = ParseUntrustedXml(home.ReadSettings());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "MidiSettings");
    EXPECT_EQ(root->getStringAttribute("autoEnable"), "0");
    EXPECT_EQ(root->getStringAttribute("channel"), "16");
    EXPECT_EQ(root->getStringAttribute("bend"), "0");
    juce::StringArray entries;
    for (auto* input : root->getChildIterator())
        entries.add(input->getTagName() + " " + input->getStringAttribute("id") + "=" +
                    input->getStringAttribute("enabled"));
    EXPECT_EQ(entries.joinIntoString(", "), "Input alpha=1, Input mid=0, Input zeta=1");

    // And a new instance reads back what was written.
    audio.reset();
    auto again = MakeStandalone(keyboard, devices);
    EXPECT_FALSE(again->GetAutoEnableMidiInputs());
    EXPECT_EQ(again->GetMidiChannel(), 16);
    EXPECT_EQ(again->GetPitchBendRange(), 0);
}

TEST(MidiSettingsFile, AHostedInstanceNeitherReadsNorWritesIt)
{
    TempHome home;
    // All three values differ from the defaults, so a hosted instance that read the file would
    // show it in the getters below.
    home.WriteSettings("<MidiSettings autoEnable=\"0\" channel=\"5\" bend=\"12\"/>");
    const juce::String before = home.ReadSettings();
    juce::MidiKeyboardState keyboard;
    auto devices = std::make_shared<ScriptedMidiDevices::State>();
    Plug(*devices, "a");
    KestruneAudio audio(keyboard, true, std::make_unique<ScriptedMidiDevices>(devices));
    EXPECT_EQ(audio.GetMidiChannel(), 0);
    EXPECT_EQ(audio.GetPitchBendRange(), 2);
    audio.SetMidiChannel(3);
    audio.SetPitchBendRange(7);
    audio.SetAutoEnableMidiInputs(true);
    audio.SetMidiInputEnabled("a", true);
    audio.RefreshMidiInputs();
    EXPECT_EQ(audio.OpenAudio(), "");
    // After every setter and a refresh the text is still the same, and the device set was never
    // asked to enable anything.
    EXPECT_EQ(home.ReadSettings(), before);
    EXPECT_EQ(devices->enableCalls, 0);
}

TEST(UntrustedXml, RefusesLargeAndSpecialFilesAndDeclarations)
{
    TempHome home;
    const juce::File folder = home.SettingsFile().getParentDirectory();
    ASSERT_TRUE(folder.createDirectory());
    const juce::File small = folder.getChildFile("small.xml");
    ASSERT_TRUE(small.replaceWithText("<A b=\"1\"/>"));
    // The text is 10 bytes long, so it fits a limit of 64 and exceeds a limit of 4.
    EXPECT_NE(ReadUntrustedXmlFile(small, 64), nullptr);
    EXPECT_EQ(ReadUntrustedXmlFile(small, 4), nullptr);
    // A path that exists but is not a regular file is refused like a missing one.
    EXPECT_EQ(ReadUntrustedXmlFile(folder, 1 << 20), nullptr);
    EXPECT_EQ(ReadUntrustedXmlFile(folder.getChildFile("missing.xml"), 1 << 20), nullptr);
    const juce::File fifo = folder.getChildFile("fifo.xml");
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a plain
    // open would hang the test.
    ASSERT_EQ(mkfifo(fifo.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_EQ(ReadUntrustedXmlFile(fifo, 1 << 20), nullptr); // returns at once instead of blocking
    // The keyword is matched without regard to case, and in the next line an entity declaration is
    // refused even outside a document type.
    EXPECT_EQ(ParseUntrustedXml("<!doctype A SYSTEM \"file:///etc/passwd\"><A/>"), nullptr);
    EXPECT_EQ(ParseUntrustedXml("<A><!ENTITY x \"y\"></A>"), nullptr);
}

TEST(UntrustedXml, OnlyCleanUtf8ReachesTheParser)
{
    struct Row {
        const char* what;
        std::string bytes;
        bool accepted;
    };
    using namespace std::string_literals;
    // The s suffix keeps the bytes after a NUL. A plain literal would be cut there, leaving
    // "<A/>", which is well formed and would be accepted.
    const Row rows[] = {
        {"plain", "<A b=\"1\"/>", true},
        {"two- three- and four-byte characters", "<A b=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb9\"/>", true},
        {"overlong two-byte sequence", "<A b=\"\xc0\xbe\"/>", false},
        {"overlong three-byte sequence", "<A b=\"\xe0\x80\xbe\"/>", false},
        {"bad continuation byte", "<A b=\"\xe2\x28\xa1\"/>", false},
        {"lone continuation byte", "<A b=\"\x89\"/>", false},
        {"surrogate", "<A b=\"\xed\xa0\x80\"/>", false},
        {"above U+10FFFF", "<A b=\"\xf4\x90\x80\x80\"/>", false},
        {"truncated at the end", "<A/>\xe2\x82", false},
        {"NUL byte", "<A/>\0<B/>"s, false},
        // A fuzzer's input that made the parser read past the end of its text.
        {"overlong sequences around NULs",
         "\x20\x76\x6e\x26\x65\x69\x3c\x49\xc1\x89\xc0\xbe\x3c\x73\x74\x4b\x3a\x65\xc3\x89\x3c\x49\xc1\x89\xc0\xbe\x3c"
         "\x73\x74\x4b\x3a\x65\xc3\x89\xc0\xbe\x73\x74\x4b\x3a\x65\xc3\x89\xc0\xbe\x65\x3c\x4b\x3c\xc0\xbe\x73\x74\x4b"
         "\x3a\x65\xc3\x89\xc0\xbe\x00\x00\x00\x65\x3c\x49\x3c\x74"s,
         false},
    };
    TempHome home;
    const juce::File folder = home.SettingsFile().getParentDirectory();
    // A fresh temporary home may lack the settings folder, and the file cannot be written without
    // it.
    ASSERT_TRUE(folder.createDirectory());
    const juce::File file = folder.getChildFile("bytes.xml");
    for (const auto& row : rows) {
        // Written as raw bytes, so that the invalid sequences reach the reader unchanged.
        ASSERT_TRUE(file.replaceWithData(row.bytes.data(), row.bytes.size()));
        // Each row goes through the file reader, and refused rows also go straight to the parser,
        // since text can reach that function without coming from a file.
        EXPECT_EQ(ReadUntrustedXmlFile(file, 1 << 20) != nullptr, row.accepted) << row.what;
        const auto text = juce::String::fromUTF8(row.bytes.data(), static_cast<int>(row.bytes.size()));
        // A juce::String ends at a NUL byte, so only the file reader can see one.
        if (!row.accepted && row.bytes.find('\0') == std::string::npos) {
            EXPECT_EQ(ParseUntrustedXml(text), nullptr) << row.what;
        }
    }
}

TEST(UntrustedXml, MalformedReferencesAreRefused)
{
    struct Row {
        const char* text;
        // For accepted rows, the text of the whole element, nested parts included.
        const char* subText; // null: refused
    };
    // A numeric reference needs digits and a closing ';': hexadecimal 41 and decimal 65 both give
    // "A". In the last row the attribute and the comment add no text, hexadecimal 42 gives "B" and
    // the CDATA section adds "c", hence "Bc". An entity that XML does not predefine, such as
    // &nbsp;, is refused.
    const Row rows[] = {
        {"<A>&#x41;</A>", "A"},
        {"<A>&#65;</A>", "A"},
        {"<A>&#x", nullptr},
        {"<A>&#X4", nullptr},
        {"<A>&#x41", nullptr},
        {"<A>&#x123456789", nullptr},
        {"<A>&#65", nullptr},
        // A fuzzer's input that made the parser read past the end of its text.
        {"<K5>&#>&#x", nullptr},
        // References with no digits or no closing ';' inside the text, from a fuzzer's input
        // that made the parser read past the end of its text.
        {"<A>&#x=\"P\"</A>", nullptr},
        {"<A>&#4K>v</A>", nullptr},
        {"<A>&#;</A>", nullptr},
        {"<D5>&<KesunePreset version=\"0\" >&#x=\"PrK5>&#4K>v#><e<>00>&#x0003;Dogrse5>&t3>", nullptr},
        // An '&' that starts no reference: JUCE parses the text up to the next ';' as XML of its
        // own, here "<K80>&#x5", cut off (a fuzzer's input that made it read past that text).
        {"<K26>Y3:Y&<K80>&#x5;UKY2?>2\" kind=\"ProgresA<>Y3?$#K5", nullptr},
        {"<A>&<B>&#x5;</A>", nullptr},
        {"<A>a & b</A>", nullptr},
        {"<A>&nbsp;</A>", nullptr},
        {"<A b=\"&x\"/>", nullptr},
        {"<A>&", nullptr},
        // An '&' in a comment or a CDATA section, where a quoted value can hide where they start.
        {"<A><!-- a & b -->c</A>", nullptr},
        {"<A b=\"<!--\">&<B>&#x5;<!-- --></A>", nullptr},
        // The predefined entities, which JUCE reads in any case.
        {"<A>&amp;&lt;&gt;&quot;&apos;&AMP;</A>", "&<>\"'&"},
        {"<A b=\"&lt;&#65;\">&#x42;<!-- a --><![CDATA[c]]></A>", "Bc"},
    };
    for (const auto& row : rows) {
        const auto root = ParseUntrustedXml(row.text);
        if (row.subText == nullptr) {
            EXPECT_EQ(root, nullptr) << row.text;
            // A refused row has no root to look into, so it ends here.
            continue;
        }
        // Stops the test on a null root, which the next line would dereference.
        ASSERT_NE(root, nullptr) << row.text;
        EXPECT_EQ(root->getAllSubText(), row.subText) << row.text;
    }
}

} // namespace
} // namespace kestrune::desktop::test

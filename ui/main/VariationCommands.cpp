#include "ui/main/VariationCommands.h"

#include "model/LockedSections.h"
#include "model/MutateCommand.h"
#include "model/RandomPatch.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace kestrune::desktop {
namespace {

// The classic view plays two oscillators through the first layer's own filter, so the shared
// filter is opened and its settings move to that layer.
void FitClassicView(dsp::Patch& sound, std::uint64_t seed)
{
    juce::Random random(static_cast<juce::int64>(seed));
    sound.classic.osc1Level = 0.5f + 0.3f * random.nextFloat();
    sound.classic.osc2Level = 0.2f + 0.3f * random.nextFloat();
    sound.classic.osc2Fine = (random.nextFloat() - 0.5f) * 24.0f;
    sound.classic.osc2_wave = static_cast<dsp::ClassicWave>(random.nextInt(4));

    dsp::SourceLayer& layer = sound.mix.engine[0];
    layer.filter_model = dsp::FilterModel::Ladder;
    layer.filter_cutoff = sound.filter.cutoff;
    layer.filter_resonance = sound.filter.resonance;
    layer.filter_amount = sound.filter.env;
    layer.drive = sound.filter.drive;
    sound.filter.cutoff = 24000.0f;
    sound.filter.resonance = 0.0f;
    sound.filter.keytrack = 0.0f;
    sound.filter.env = 0.0f;
    sound.filter.drive = 0.0f;
}

// What a musician has arranged around the sound stays: rhythm, chord pads, performance and sequence.
void KeepPerformance(const dsp::Patch& before, dsp::Patch& sound)
{
    std::copy(std::begin(before.rhythm), std::end(before.rhythm), std::begin(sound.rhythm));
    sound.keyboard = before.keyboard;
    sound.performance = before.performance;
}

} // namespace

dsp::Patch RandomizedSound(const dsp::Patch& before, std::uint64_t seed, bool classicView)
{
    dsp::Patch sound = dsp::RandomizeSound(seed, before);
    sound.gain = std::isfinite(sound.gain) ? std::clamp(sound.gain, kRandomGainMin, kRandomGainMax) : kRandomGainMin;
    if (classicView)
        FitClassicView(sound, seed);
    KeepPerformance(before, sound);
    dsp::CopyLockedSections(before, sound);
    return sound;
}

dsp::Patch MutatedSound(const dsp::Patch& before, std::uint64_t seed)
{
    dsp::Patch sound = dsp::MutateSound(before, seed, kMutateAmount);
    dsp::CopyLockedSections(before, sound);
    return sound;
}

juce::String MorphPositionText(double x, bool morphPreview)
{
    if (morphPreview)
        return "VARIATION / A-B READY";
    int b = 0;
    if (x == 1.0)
        b = 100;
    else if (x != 0.0)
        b = std::isfinite(x) ? juce::jlimit(1, 99, juce::roundToInt(x * 100.0)) : 1;
    return "A " + juce::String(100 - b) + "%  /  B " + juce::String(b) + "%";
}

juce::String VariationResultText(std::size_t changed, bool designView)
{
    if (changed == 0)
        return "NO UNLOCKED CHANGES";
    return juce::String(designView ? "VARIATION / " : "YOUR CONTROLS / ") + juce::String(static_cast<juce::int64>(changed))
         + " CHANGED / A = BEFORE, B = RESULT";
}

juce::String VariationRecallText(std::uint64_t id, const std::string& label)
{
    return "VARIATION " + juce::String(static_cast<juce::uint64>(id)) + " / "
         + juce::String::fromUTF8(label.data(), static_cast<int>(label.size())).toUpperCase();
}

io::PatchDocument DocumentFromHostState(const plugin::HostState& state)
{
    io::PatchDocument document;
    document.patch = state.patch;
    document.name = state.name;
    document.tags = state.tags;
    auto pair = std::make_shared<io::PatchSnapshots>();
    pair->a = state.patchA;
    pair->b = state.patchB;
    pair->position = state.morphPosition;
    document.snapshots = std::move(pair);
    return document;
}

io::PatchDocument SoundDocumentFromHostState(const plugin::HostState& state)
{
    io::PatchDocument document = DocumentFromHostState(state);
    auto pair = std::make_shared<io::PatchSnapshots>();
    pair->a = state.patch;
    pair->b = state.patch;
    document.snapshots = std::move(pair);
    return document;
}

std::string CapText(const std::string& text, std::size_t maxChars)
{
    std::size_t at = 0, count = 0;
    while (at < text.size() && count < maxChars) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        std::size_t end = at + 1;
        while (end < text.size() && end < at + length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        at = end;
        ++count;
    }
    return text.substr(0, at);
}

} // namespace kestrune::desktop

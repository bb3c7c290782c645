/*
 * Assembles a modelling instrument: its identity, its patch and the recipe that shows it.
 * MakeInstrumentRecipe resets the entry to a silent base sound, SetInstrumentSources switches
 * layers on, AddInstrumentGesture ties a macro of the patch to a control of the recipe, and
 * SetInstrumentExpression adds cutoff routes and sanitises the patch. The order matters, because
 * gestures build on the entry's name and first section, and the routes depend on which layers are
 * enabled.
 */
#include "io/ModellingInstrumentBuilding.h"

#include "engine/ExpressionCompiler.h"
#include "io/FactoryPatchBuilding.h"
#include "model/RelativeMacro.h"
#include "model/SanitizePatch.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace kestrune::io {
namespace {

constexpr std::string_view kSustainedNote = "Hold a note to sustain it. Play softly or firmly to change the tone.";
constexpr std::string_view kRingingNote = "Each note rings and fades. Play softly or firmly to change the attack.";

// Scales a layer's own cutoff up an octave every two octaves of key and opens it with velocity.
constexpr std::string_view kCutoffTrackingExpression = "x * exp2((key * 127 - 60) / 24) * (0.7 + velocity * 0.45)";

// Gestures fill the patch's macros from the first one on, so this is also the number of macros an
// instrument can use.
constexpr int kGestureCount = 4;

ModelControl SpaceControl(dsp::ControlId id, std::string label, std::string description)
{
    return {id, std::move(label), std::move(description), {}};
}

// Reads the entry's name, id and description, so these must be set before the call.
ModelRecipe InstrumentRecipe(const ModellingInstrument& entry, bool sustained)
{
    ModelRecipe recipe;
    recipe.name = entry.name;
    recipe.patch = entry.id + std::string(kModelPatchExtension);
    recipe.description = entry.description;
    recipe.note = sustained ? kSustainedNote : kRingingNote;
    // Must stay the first section and start empty: AddInstrumentGesture finds it with front() and
    // takes its control count as the number of gestures so far.
    recipe.sections.push_back({"PLAYING", "Shape the instrument with four connected gestures.", {}});
    recipe.sections.push_back({"SPACE",
                               "Set the output and the room around the instrument.",
                               {SpaceControl(0, "Output", "Final level, keeping the instrument's internal balance."),
                                SpaceControl(149, "Room", "Amount of shared room around the instrument."),
                                SpaceControl(150, "Size", "Size of the shared room.")}});
    return recipe;
}

// The sound every instrument starts from: all sources silent and off, open filters,
// instant envelopes, a little room.
void SetInstrumentBaseSound(dsp::Patch& p, bool sustained)
{
    // The starting value for a blend of layers; SetInstrumentSources replaces it when just one
    // layer has weight.
    p.architecture = dsp::Architecture::Hybrid;
    p.quality = dsp::Quality::Factor2;
    p.gain = 0.24f;
    p.velocity_sensitivity = 0.72f;
    p.osc.sine = p.osc.saw = p.osc.square = p.osc.triangle = p.osc.noise = 0.0f;
    p.osc.drift_cents = 0.12f;
    p.classic = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.5f, dsp::ClassicWave::Saw};
    p.filter = {dsp::FilterModel::Multimode, dsp::FilterMode::LowPass, 22000.0f, 0.02f, 0.0f, 0.0f, 0.0f};
    for (dsp::FmOperator& op : p.fm.op)
        op = {1.0f, 0.0f, 0.0f, InstrumentEnvelope(0.0001f, 0.0001f, 1.0f, 3.0f)};
    std::fill(std::begin(p.fm.matrix), std::end(p.fm.matrix), 0.0f);
    p.hybrid = {0.0f, 0.0f, 0.0f, 0.0f};
    for (dsp::SourceLayer& layer : p.mix.engine) {
        layer.vibrato_depth = 0.0f;
        // Layers start switched off but at full level, so enabling one and giving it a weight is
        // enough to bring it in.
        layer.enabled = false;
        layer.level = 1.0f;
        layer.drive = 0.0f;
        layer.tone = 0.0f;
        layer.amp_env = InstrumentEnvelope(0.0001f, 0.0001f, 1.0f, 0.2f);
        layer.filter_env = InstrumentEnvelope(0.002f, 0.2f, 0.0f, 0.1f);
        layer.filter_cutoff = 12000.0f;
        layer.filter_resonance = 0.06f;
        layer.filter_amount = 0.0f;
        layer.delay_send_enabled = false;
        layer.reverb_send = 0.65f;
    }
    p.unison = {1, 0.0f, 0.0f, 0.0f, 1.0f};
    p.fx.saturation_enabled = false;
    p.fx.tone_enabled = false;
    p.fx.chorus_enabled = false;
    p.fx.delay_enabled = false;
    p.fx.reverb_enabled = true;
    p.fx.reverb_mix = sustained ? 0.1f : 0.12f;
    p.fx.reverb_size = 0.38f;
    p.fx.reverb_decay = 1.1f;
    p.fx.reverb_damping = 0.62f;
    p.fx.warmth = 0.04f;
    p.performance.voice_limit = 8;
    // Sustained instruments release in 1.2 seconds; the others get 3 seconds so that a note can
    // ring on.
    p.env = InstrumentEnvelope(0.0001f, 0.0001f, 1.0f, sustained ? 1.2f : 3.0f);
    p.release_stages.env = true;
    for (int slot = 0; slot < dsp::kSourceSlotCount; ++slot)
        p.release_stages.source[slot] = slot != dsp::kSlotWavetable;
    p.release_stages.assigned = true;
}

} // namespace

void MakeInstrumentRecipe(ModellingInstrument& entry, std::string id, std::string name, std::string family,
                          std::string description, bool sustained)
{
    // Clears whatever an earlier build left behind, macros and sections included. The strings
    // arrive by value, so this cannot destroy them even if they were copied from the entry.
    entry = ModellingInstrument{};
    entry.id = std::move(id);
    entry.name = std::move(name);
    entry.family = std::move(family);
    entry.description = std::move(description);
    entry.document.name = entry.name;
    entry.document.tags = {"Modelling", entry.family, "Instrument"};
    // Runs after the identity is filled in, because the recipe copies its name, description and
    // patch file name from the entry.
    entry.recipe = InstrumentRecipe(entry, sustained);
    SetInstrumentBaseSound(entry.document.patch, sustained);
}

void SetInstrumentSources(dsp::Patch& patch, float subtractive, float fm, float additive)
{
    patch.hybrid = {subtractive, fm, additive, 0.0f};
    // Slot order is subtractive, FM, additive; the array below and kLayerCutoff in
    // SetInstrumentExpression follow the same order.
    const float weights[] = {subtractive, fm, additive};
    const dsp::Architecture single[] = {dsp::Architecture::Subtractive, dsp::Architecture::Fm,
                                        dsp::Architecture::Additive};
    int weighted = 0;
    int last = 0;
    for (int slot = 0; slot < 3; ++slot) {
        patch.mix.engine[slot].enabled = weights[slot] > 0.0f;
        if (weights[slot] > 0.0f) {
            ++weighted;
            last = slot;
        }
    }
    // With weights 0, 0.8 and 0, weighted is 1 and last is 1, so the architecture becomes Fm. With
    // two or more weights, or none, it keeps its value, which is Hybrid after
    // MakeInstrumentRecipe.
    if (weighted == 1)
        patch.architecture = single[last];
}

void AddInstrumentGesture(ModellingInstrument& entry, std::string_view gesture, std::string_view description,
                          std::span<const GestureTarget> targets)
{
    if (entry.recipe.sections.empty())
        throw std::logic_error("Invalid factory instrument gesture");
    std::vector<ModelControl>& playing = entry.recipe.sections.front().controls;
    // The count picks the macro: for the third gesture n is 2, giving macro[2] and the id
    // kFirstMacroControl + 2. MatchesMacro turns the id back into the same index.
    const std::size_t n = playing.size();
    if (n >= kGestureCount || targets.size() > static_cast<std::size_t>(dsp::kMacroTargetCount))
        throw std::logic_error("Invalid factory instrument gesture");
    std::string macroName = entry.name + " / " + std::string(gesture);
    // Leaves room for the zero byte written below. The " / " takes 3 of the 47 bytes, so the
    // instrument and gesture names share 44. All checks come before the first write, so a refused
    // gesture leaves the entry unchanged.
    if (macroName.size() > kMaxModelMacroNameBytes)
        throw std::logic_error("Factory gesture name is too long");

    dsp::RelativeMacro& macro = entry.document.patch.macro[n];
    macro.present = true;
    std::memcpy(macro.name, macroName.data(), macroName.size());
    macro.name[macroName.size()] = '\0';
    // Sets only as many targets as were given; the rest keep the values they have had since
    // MakeInstrumentRecipe reset the patch.
    for (std::size_t i = 0; i < targets.size(); ++i)
        macro.target[i] = {targets[i].control, dsp::RelativeMode::Exponential, targets[i].depth};

    const auto id = static_cast<dsp::ControlId>(dsp::kFirstMacroControl + n);
    // The recipe gets exactly the name stored in the patch, since MatchesMacro compares the two
    // byte for byte. The string is moved only now, after its last use above.
    playing.push_back({id, std::string(gesture), std::string(description), std::move(macroName)});
}

void SetInstrumentExpression(ModellingInstrument& entry)
{
    // Checked once up front, so a faulty text is reported even when no layer is enabled. As an
    // example of its effect, where key * 127 is 84 the exponent is 1 and the cutoff doubles; at
    // velocity 1 the last factor is 1.15, making 2.3 times in all.
    if (!dsp::CompileExpression(kCutoffTrackingExpression).program.valid)
        throw std::logic_error("Invalid instrument expression");
    constexpr dsp::ControlId kLayerCutoff[] = {89, 100, 111}; // subtractive, FM, additive
    dsp::Patch& patch = entry.document.patch;
    // Advances only for enabled layers, so routes fill from 0 without gaps. With subtractive and
    // additive on, route 0 moves control 89 and route 1 control 111. Routes already stored at
    // these positions are taken over.
    int route = 0;
    for (int slot = 0; slot < 3; ++slot)
        if (patch.mix.engine[slot].enabled)
            SetFactoryExpressionRoute(patch, route++, kLayerCutoff[slot], kCutoffTrackingExpression);
    // Comes last so that the routes, the gestures and the instrument's own values all pass through
    // it.
    dsp::SanitizePatch(patch);
}

} // namespace kestrune::io

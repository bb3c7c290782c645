/*
 * Decides whether two patches are the same sound by writing both as patch text and comparing the
 * strings.
 */
#include "ui/main/SoundComparison.h"

#include "io/PatchTextWriter.h"
#include "model/Morph.h"
#include "model/PatchDocument.h"

#include <memory>
#include <string>

namespace kestrune::desktop {
namespace {

std::string SoundText(const dsp::Patch& patch)
{
    // Only the patch is filled in, so document details cannot make equal patches differ.
    auto document = std::make_unique<io::PatchDocument>(); // "UNTITLED", no tags, no A/B pair
    document->patch = patch;
    return io::WritePatchText(*document);
}

} // namespace

bool SameSoundText(const dsp::Patch& a, const dsp::Patch& b) { return SoundText(a) == SoundText(b); }

bool BlendIsSound(const dsp::Patch& a, const dsp::Patch& b, float position, const dsp::Patch& sound)
{
    // The blend is computed afresh and `sound` is left untouched.
    const auto blend = std::make_unique<dsp::Patch>(dsp::MorphPatches(a, b, position));
    return SameSoundText(*blend, sound);
}

} // namespace kestrune::desktop

// The A/B morph pair of the current state and where the current sound sits between its ends.
#include "ui/main/EditSession.h"

#include "model/Morph.h"
#include "ui/main/SoundComparison.h"

#include <utility>

namespace kestrune::desktop {

float EditSession::LocateOnMorphAxis(const dsp::Patch& patch)
{
    // A patch that matches both ends counts as A, because B is only compared when A fails; with
    // equal ends the position is therefore 0.
    const bool isA = SameSoundText(patch, current_.patchA);
    const bool isB = !isA && SameSoundText(patch, current_.patchB);
    current_.patch = patch;
    // A patch matching neither end goes to 0.5 with morphPreview_ set, so the middle position then
    // does not mean a real half-way blend.
    current_.morphPosition = isA ? 0.0f : isB ? 1.0f : 0.5f;
    morphPreview_ = !isA && !isB;
    return current_.morphPosition;
}

dsp::Patch EditSession::SetMorphPosition(float position)
{
    morphPreview_ = false;
    current_.morphPosition = position;
    // The sound is blended afresh from both ends, so whatever current_.patch held before is lost
    // unless it was stored as an end.
    current_.patch = dsp::MorphPatches(current_.patchA, current_.patchB, position);
    return current_.patch;
}

void EditSession::StoreEndpoint(const dsp::Patch& patch, bool toB)
{
    morphPreview_ = false;
    (toB ? current_.patchB : current_.patchA) = patch;
    current_.patch = patch;
    current_.morphPosition = toB ? 1.0f : 0.0f;
}

void EditSession::SwapEndpoints()
{
    std::swap(current_.patchA, current_.patchB);
    // Mirroring keeps the distance to each stored patch: 0.25 becomes 0.75. The current patch and
    // the preview flag are left as they were.
    current_.morphPosition = 1.0f - current_.morphPosition;
}

void EditSession::SetEndpoints(const dsp::Patch& a, const dsp::Patch& b)
{
    current_.patchA = a;
    current_.patchB = b;
}

void EditSession::LoadSound(const dsp::Patch& patch)
{
    current_.patchA = patch;
    current_.patchB = patch;
    current_.patch = patch;
    current_.morphPosition = 0.0f;
    morphPreview_ = false;
}

void EditSession::LoadSoundWithSnapshots(const dsp::Patch& patch, const io::PatchSnapshots& snapshots)
{
    current_.patchA = snapshots.a;
    current_.patchB = snapshots.b;
    current_.patch = patch;
    current_.morphPosition = snapshots.position;
    // The saved position is kept even when the snapshots' blend there does not give the patch; the
    // flag records that mismatch.
    morphPreview_ = !BlendIsSound(snapshots.a, snapshots.b, snapshots.position, patch);
}

} // namespace kestrune::desktop

#pragma once
#include "model/Patch.h"

// Sounds are compared as the patch text they write (untitled, without tags and without an A/B
// pair), never field by field: two sounds are the same when a file could not tell them apart.
namespace kestrune::desktop {

bool SameSoundText(const dsp::Patch& a, const dsp::Patch& b);

// Whether the blend of `a` and `b` at `position` is `sound`: false means the sound has been
// detached from its A/B pair.
bool BlendIsSound(const dsp::Patch& a, const dsp::Patch& b, float position, const dsp::Patch& sound);

} // namespace kestrune::desktop

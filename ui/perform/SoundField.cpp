/*
 * Stores the audio pointer without dereferencing it or taking ownership.
 */
#include "ui/perform/SoundField.h"

#include "ui/common/StandIn.h"

namespace kestrune::desktop {

KESTRUNE_STAND_IN(SoundField);

SoundField::SoundField(KestruneAudio* audio) : audioHost(audio) {}

} // namespace kestrune::desktop

#pragma once
#include "model/ControlId.h"
#include "model/Patch.h"

#include <cstdint>

// Lock panels: regions of a sound that one LOCK button protects. Some hold controls,
// others records without a ControlId (routes, the step sequence, chord pads).
namespace kestrune::dsp {

using LockPanel = std::uint8_t; // 0..21, the index of lock.panel.<p>

inline constexpr LockPanel kPanelEngineRoutes = 0;
inline constexpr LockPanel kPanelModulation = 1; // LFOs and modulation routes
inline constexpr LockPanel kPanelStepSequence = 2;
inline constexpr LockPanel kPanelKeyboard = 3; // velocity and chord pads
inline constexpr LockPanel kPanelWholeSound = 4;
inline constexpr LockPanel kPanelAllMixStrips = 5;
inline constexpr LockPanel kPanelEffects = 6;
inline constexpr LockPanel kPanelSubtractiveSource = 7;
inline constexpr LockPanel kPanelFmSource = 8;
inline constexpr LockPanel kPanelAdditiveSource = 9;
inline constexpr LockPanel kPanelSpareSource = 10; // never used
inline constexpr LockPanel kPanelSubtractiveStrip = 11;
inline constexpr LockPanel kPanelFmStrip = 12;
inline constexpr LockPanel kPanelAdditiveStrip = 13;
inline constexpr LockPanel kPanelSpareStrip = 14; // never used
inline constexpr LockPanel kPanelOutputLevels = 15;
inline constexpr LockPanel kPanelColor = 16;
inline constexpr LockPanel kPanelChorus = 17;
inline constexpr LockPanel kPanelDelay = 18;
inline constexpr LockPanel kPanelReverb = 19;
inline constexpr LockPanel kPanelWavetableSource = 20;
inline constexpr LockPanel kPanelWavetableStrip = 21;

// The source panel of each source slot 0..4.
inline constexpr LockPanel kSourcePanelOfSlot[kSourceSlotCount] = {
    kPanelSubtractiveSource, kPanelFmSource, kPanelAdditiveSource, kPanelSpareSource, kPanelWavetableSource};
// The mix-strip panel of each source slot 0..4.
inline constexpr LockPanel kStripPanelOfSlot[kSourceSlotCount] = {
    kPanelSubtractiveStrip, kPanelFmStrip, kPanelAdditiveStrip, kPanelSpareStrip, kPanelWavetableStrip};

// Whether the panel stands for the control. Pure; retired ids belong to no panel.
bool PanelCoversControl(LockPanel panel, ControlId id);

// Whether an enclosing lock (whole sound, a section lock or a parent panel) holds the
// panel. The panel's own flag is not consulted.
bool IsPanelLocked(const Patch& patch, LockPanel panel);

// The panel's own flag or an enclosing lock: how the LOCK buttons and the copying of
// locked sections see a panel.
bool IsPanelHeld(const Patch& patch, LockPanel panel);

} // namespace kestrune::dsp

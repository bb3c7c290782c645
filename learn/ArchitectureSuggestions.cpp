#include "learn/ArchitectureSuggestions.h"

#include <algorithm>
#include <cmath>

namespace kestrune::learn {
namespace {

// 0..1; a value that is not a number counts as 0.
double Unit(double x) { return x > 0.0 ? std::min(x, 1.0) : 0.0; }

} // namespace

std::vector<ArchitectureSuggestion> SuggestArchitectures(const AudioFeatures& f)
{
    const double c = Unit(f.pitchConfidence);               // pitch can be tracked
    const double e = Unit(f.harmonicity);                   // power sits on harmonics
    const double g = Unit(2.2 * f.spectralFlatness);        // noise-like spectrum
    const double h = Unit(5.0 * f.spectralFlux);            // spectrum moves over time
    const double l = Unit(f.transientStrength);             // struck or percussive onset
    const double m = Unit(f.inharmonicity);                 // partials off the harmonic grid
    const double t = Unit(f.pitchStability * f.voicedFraction); // steady pitch throughout
    const double u = Unit((f.peakCount - 3.0) / 20.0);      // many spectral peaks
    const double a = Unit((f.spectralSlope + 18.0) / 18.0); // bright spectrum
    const double b = Unit(f.fluxPeak);                      // sudden spectral change
    const double mixed = Unit(0.85 * (h * e + g * e + t * m)); // evidence for more than one family

    using dsp::Architecture;
    std::vector<ArchitectureSuggestion> out = {
        {Architecture::Subtractive, 0.22 + 0.28 * c + 0.24 * e + 0.14 * t + 0.12 * (1.0 - g) + 0.08 * a,
         {"stable pitched material", "harmonic spectrum", "broad spectral shaping is plausible"}},
        {Architecture::Fm, 0.16 + 0.22 * c + 0.34 * m + 0.14 * l + 0.10 * b + 0.08 * u,
         {"pitch is trackable", "sideband/inharmonic structure", "good fit for evolving metallic or struck spectra"}},
        {Architecture::Additive, 0.16 + 0.30 * c + 0.30 * e + 0.18 * t + 0.12 * u + 0.08 * (1.0 - h),
         {"stable partial structure", "harmonic energy is explicit", "partial amplitudes can be fitted directly"}},
        {Architecture::Hybrid,
         0.11 + 0.24 * mixed + 0.12 * c + 0.12 * e + 0.14 * m + 0.14 * h + 0.10 * g + 0.08 * l,
         {"evidence points to more than one synthesis family",
          "layered topology may fit both stable partials and moving texture",
          "hybrid search is worthwhile when one family leaves structured residuals"}},
    };

    // Softmax with sharpness 3.
    double highest = out[0].score;
    for (const ArchitectureSuggestion& s : out)
        highest = std::max(highest, s.score);
    double total = 0.0;
    for (ArchitectureSuggestion& s : out) {
        s.score = std::exp(3.0 * (s.score - highest));
        total += s.score;
    }
    for (ArchitectureSuggestion& s : out)
        s.score /= total;

    std::stable_sort(out.begin(), out.end(),
                     [](const ArchitectureSuggestion& x, const ArchitectureSuggestion& y) { return x.score > y.score; });
    return out;
}

} // namespace kestrune::learn

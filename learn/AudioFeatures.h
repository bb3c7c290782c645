#pragma once

namespace kestrune::learn {

// What sound learning knows about a mono recording. The field order is fixed: learn
// results store the record whole. A field stays 0 when the step that sets it does not run.
struct AudioFeatures {
    double durationSeconds = 0.0;
    double rms = 0.0;
    double peak = 0.0;
    double crestFactor = 0.0;      // peak / rms
    double zeroCrossingRate = 0.0; // sign changes per sample step, 0..1
    double temporalCentroid = 0.0; // energy-weighted mean position, 0..1
    double spectralCentroidHz = 0.0;
    double rolloffHz = 0.0;        // 85 % of the mean spectrum's power lies below
    double spectralFlatness = 0.0; // 0..1
    double spectralFlux = 0.0;
    double spectralSlope = 0.0; // dB per octave
    double peakCount = 0.0;
    double fundamentalHz = 0.0; // 0: no pitch
    double pitchConfidence = 0.0;
    double pitchStability = 0.0;
    double voicedFraction = 0.0;
    double harmonicity = 0.0;
    double inharmonicity = 0.0;
    double fluxPeak = 0.0;
    double transientStrength = 0.0;
    double attackSeconds = 0.0; // from 10 % to 90 % of the peak
};

} // namespace kestrune::learn

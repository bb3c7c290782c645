#pragma once

namespace kestrune::dsp {

// One stereo sample: a send pair, a reverb output, a voice's output.
struct StereoSample {
    float left = 0.0f;
    float right = 0.0f;
};

} // namespace kestrune::dsp

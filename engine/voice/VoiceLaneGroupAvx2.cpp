#include "engine/voice/VoiceLaneGroup.h"

#include "engine/dsp/CpuFeatures.h"

#if KESTRUNE_AVX2_TARGET
#include <immintrin.h>

namespace kestrune::dsp {

namespace {

// Each helper is the scalar expression of its namesake with every operation in the same order
// (no fused multiply-adds), so every lane rounds exactly as the scalar code does.

KESTRUNE_TARGET_AVX2 inline __m256 Mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Sub(__m256 a, __m256 b) { return _mm256_sub_ps(a, b); }
KESTRUNE_TARGET_AVX2 inline __m256 Splat(float x) { return _mm256_set1_ps(x); }
KESTRUNE_TARGET_AVX2 inline __m256 Select(__m256 mask, __m256 yes, __m256 no) { return _mm256_blendv_ps(no, yes, mask); }
KESTRUNE_TARGET_AVX2 inline __m256 Abs(__m256 x)
{
    return _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff)));
}

// FlushTiny: |v| < 1e-20 becomes 0 (a NaN stays).
KESTRUNE_TARGET_AVX2 inline __m256 FlushTiny(__m256 v)
{
    return _mm256_andnot_ps(_mm256_cmp_ps(Abs(v), Splat(1e-20f), _CMP_LT_OQ), v);
}

// FastTanh: the rational form, exactly +-1 from the saturation point on.
KESTRUNE_TARGET_AVX2 inline __m256 FastTanh(__m256 x)
{
    const __m256 x2 = Mul(x, x);
    const __m256 x4 = Mul(x2, x2);
    const __m256 x8 = Mul(x4, x4);
    const __m256 p01 = Add(Splat(4.89352455891786e-03f), Mul(Splat(6.37261928875436e-04f), x2));
    const __m256 p23 = Add(Splat(1.48572235717979e-05f), Mul(Splat(5.12229709037114e-08f), x2));
    const __m256 p45 = Add(Splat(-8.60467152213735e-11f), Mul(Splat(2.00018790482477e-13f), x2));
    const __m256 p6 = Splat(-2.76076847742355e-16f);
    const __m256 p = Add(Add(p01, Mul(p23, x4)), Mul(Add(p45, Mul(p6, x4)), x8));
    const __m256 q = Add(Add(Splat(4.89352518554385e-03f), Mul(Splat(2.26843463243900e-03f), x2)),
                         Mul(Add(Splat(1.18534705686654e-04f), Mul(Splat(1.19825839466702e-06f), x2)), x4));
    const __m256 r = Mul(p, _mm256_div_ps(x, q));
    const __m256 saturated = _mm256_cmp_ps(Abs(x), Splat(7.90531110763549805f), _CMP_GE_OQ);
    const __m256 sign = _mm256_and_ps(x, _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(0x80000000u))));
    return Select(saturated, _mm256_or_ps(sign, Splat(1.0f)), r);
}

// SoftDrive::Process on the lanes whose mask is set.
KESTRUNE_TARGET_AVX2 inline __m256 Drive(__m256 x, __m256 on, __m256 gain, __m256 tanhGain)
{
    return Select(on, _mm256_div_ps(FastTanh(Mul(gain, x)), tanhGain), x);
}

struct SvfLanes {
    __m256 band, high, notch; // output selections by lane
};

// StateVariableFilter::ProcessOutput; the states move only on live lanes.
KESTRUNE_TARGET_AVX2 inline __m256 Svf(__m256 x, const float (*c)[VoiceLaneGroup::kLanes], __m256& s1, __m256& s2,
                                       const SvfLanes& out, __m256 live)
{
    const __m256 a1 = _mm256_load_ps(c[0]);
    const __m256 a2 = _mm256_load_ps(c[1]);
    const __m256 a3 = _mm256_load_ps(c[2]);
    const __m256 k = _mm256_load_ps(c[3]);
    const __m256 e = Sub(x, s2);
    const __m256 bp = Add(Mul(a1, s1), Mul(a2, e));
    const __m256 lp = Add(Add(s2, Mul(a2, s1)), Mul(a3, e));
    const __m256 n1 = FlushTiny(Sub(Mul(Splat(2.0f), bp), s1));
    const __m256 n2 = FlushTiny(Sub(Mul(Splat(2.0f), lp), s2));
    s1 = Select(live, n1, s1);
    s2 = Select(live, n2, s2);
    const __m256 hp = Sub(Sub(x, Mul(k, bp)), lp);
    __m256 y = Select(out.band, bp, lp);
    y = Select(out.high, hp, y);
    return Select(out.notch, Add(hp, lp), y);
}

KESTRUNE_TARGET_AVX2 inline __m256 Mask(const std::int32_t* lanes)
{
    return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(lanes)));
}

KESTRUNE_TARGET_AVX2 inline SvfLanes Outputs(const std::int32_t* output)
{
    const __m256i o = _mm256_load_si256(reinterpret_cast<const __m256i*>(output));
    return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(o, _mm256_set1_epi32(1))),
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(o, _mm256_set1_epi32(2))),
            _mm256_castsi256_ps(_mm256_cmpeq_epi32(o, _mm256_set1_epi32(3)))};
}

} // namespace

KESTRUNE_TARGET_AVX2 void RunVoiceLaneGroupAvx2(VoiceLaneGroup& g, std::uint32_t count)
{
    const __m256 classicOn = Mask(g.classicDriveOn);
    const __m256 classicGain = _mm256_load_ps(g.classicDriveGain);
    const __m256 classicTanh = _mm256_load_ps(g.classicDriveTanh);
    const __m256 layerOn = Mask(g.layerDriveOn);
    const __m256 layerGain = _mm256_load_ps(g.layerDriveGain);
    const __m256 layerTanh = _mm256_load_ps(g.layerDriveTanh);
    const SvfLanes mainOut = Outputs(g.mainOutput);
    const SvfLanes layerOut = Outputs(g.layerOutput);
    const __m256 level = _mm256_load_ps(g.level);
    const __m256 hold = _mm256_load_ps(g.hold);
    const __m256 holdOn = Mask(g.holdOn);
    const __m256i end = _mm256_load_si256(reinterpret_cast<const __m256i*>(g.end));
    __m256 m1 = _mm256_load_ps(g.mainState1);
    __m256 m2 = _mm256_load_ps(g.mainState2);
    __m256 l1 = _mm256_load_ps(g.layerState1);
    __m256 l2 = _mm256_load_ps(g.layerState2);
    for (std::uint32_t j = 0; j < count; ++j) {
        const __m256 live = _mm256_castsi256_ps(_mm256_cmpgt_epi32(end, _mm256_set1_epi32(static_cast<int>(j))));
        __m256 x = _mm256_load_ps(g.signal[j]);
        x = Drive(x, classicOn, classicGain, classicTanh);
        x = Svf(x, g.mainCoefficients[j], m1, m2, mainOut, live);
        x = Svf(x, g.layerCoefficients[j], l1, l2, layerOut, live);
        x = Drive(x, layerOn, layerGain, layerTanh);
        const __m256 scaled = Mul(x, level);
        const __m256 wet = Mul(scaled, _mm256_load_ps(g.layerEnvelope[j]));
        _mm256_store_ps(g.wet[j], wet);
        _mm256_store_ps(g.signal[j], Select(holdOn, Mul(scaled, hold), wet));
    }
    _mm256_store_ps(g.mainState1, m1);
    _mm256_store_ps(g.mainState2, m2);
    _mm256_store_ps(g.layerState1, l1);
    _mm256_store_ps(g.layerState2, l2);
}

} // namespace kestrune::dsp

#endif

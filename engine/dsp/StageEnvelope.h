#pragma once

#include "engine/dsp/StagePowerCache.h"
#include "engine/dsp/StagePowers.h"
#include "model/Envelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kestrune::dsp {

enum class EnvelopeStage : std::uint8_t { Idle = 0, Attack = 1, Decay = 2, Sustain = 3, Release = 4 };

// Attack-decay-sustain-release envelope whose timed stages follow a power curve from the value
// the stage started at to its target. Parameters apply from the next stage entry on.
class StageEnvelope {
public:
    void SetSampleRate(double rate);
    void SetParams(const EnvelopeParams& params) { params_ = params; }
    // Curved stages take their runs of powers through this cache (the owner's, shared by its
    // envelopes) instead of computing each run alone; null computes them alone.
    void SharePowers(StagePowerCache* cache) { powerCache_ = cache; }
    void Reset();
    // Starts the attack from the current value, so a retriggered envelope rises from its level.
    void Trigger() { Enter(EnvelopeStage::Attack); }
    void Release() {
        if (stage_ != EnvelopeStage::Idle) Enter(EnvelopeStage::Release);
    }
    bool IsActive() const { return stage_ != EnvelopeStage::Idle; }

    float Next() {
        if (stage_ == EnvelopeStage::Idle) return 0.0f;
        if (stage_ == EnvelopeStage::Sustain) return value_;
        ++count_;
        const std::uint64_t done = count_ < length_ ? count_ : length_;
        const float x = static_cast<float>(static_cast<double>(done) / static_cast<double>(length_));
        // pow(x, 1) is x exactly, so straight stages skip the call; curved ones take the powers of
        // the stage's next samples from a run computed ahead (all but the stage's last sample).
        // A stage that starts at its target (a release from 0) stays there whatever its curve:
        // a zero span times x is the zero that span times the power gives.
        const float span = target_ - start_;
        const float shaped = exponent_ == 1.0f || span == 0.0f ? x
                             : done < length_                  ? AheadPower(done)
                                                               : std::pow(x, exponent_);
        value_ = start_ + span * shaped;
        if (count_ >= length_) {
            value_ = target_;
            Enter(stage_ == EnvelopeStage::Attack  ? EnvelopeStage::Decay
                  : stage_ == EnvelopeStage::Decay ? EnvelopeStage::Sustain
                                                   : EnvelopeStage::Idle);
        }
        return value_;
    }

    // The next n values of Next into out, with the same values and state: the samples of a timed
    // stage before its last run as one loop.
    void NextRun(float* out, std::uint32_t n) {
        // Most runs of a curved stage lie in the powers at hand (held only while the stage is
        // curved and moves, and never up to its last sample): one loop, none of the checks below.
        const std::uint64_t offset = count_ + 1 - aheadFirst_;
        if (n > 0 && offset < aheadCount_ && n <= aheadCount_ - offset) {
            Scaled(out, ahead_ + offset, start_, target_ - start_, n);
            count_ += n;
            value_ = out[n - 1];
            return;
        }
        std::uint32_t k = 0;
        while (k < n) {
            if (stage_ == EnvelopeStage::Idle || stage_ == EnvelopeStage::Sustain) {
                std::fill(out + k, out + n, stage_ == EnvelopeStage::Idle ? 0.0f : value_);
                return;
            }
            const std::uint64_t before = length_ - 1 - count_; // done < length_ for these
            const std::uint32_t m = static_cast<std::uint32_t>(before < n - k ? before : n - k);
            const float span = target_ - start_;
            if (m > 0) {
                if (span == 0.0f) {
                    // start + 0 * x for x in (0, 1]: the start (+0 for a start of -0).
                    std::fill(out + k, out + k + m, start_ + 0.0f);
                    count_ += m;
                } else if (exponent_ == 1.0f) {
                    const double first = static_cast<double>(count_);
                    const double length = static_cast<double>(length_);
                    const float start = start_;
                    for (std::uint32_t t = 0; t < m; ++t)
                        out[k + t] = start + span * static_cast<float>((first + static_cast<double>(t + 1)) / length);
                    count_ += m;
                } else {
                    // A stretch of the powers at hand at a time, as one loop.
                    for (std::uint32_t t = 0; t < m;) {
                        const std::uint64_t done = count_ + 1;
                        AheadPower(done); // the powers from done on are at hand after this
                        const std::uint64_t at = done - aheadFirst_;
                        const std::uint64_t ready = aheadCount_ - at;
                        const std::uint32_t take = static_cast<std::uint32_t>(ready < m - t ? ready : m - t);
                        Scaled(out + k + t, ahead_ + at, start_, span, take);
                        count_ += take;
                        t += take;
                    }
                }
                value_ = out[k + m - 1];
                k += m;
            }
            if (k < n) out[k++] = Next();
        }
    }
    // Whether the envelope is still active after `samples` more calls of Next.
    bool ActiveThrough(std::uint64_t samples) const {
        return stage_ == EnvelopeStage::Attack || stage_ == EnvelopeStage::Decay || stage_ == EnvelopeStage::Sustain ||
               (stage_ == EnvelopeStage::Release && count_ + samples < length_);
    }

    // Begins a stage from the current value (internal; exposed for the voice's release logic).
    void Enter(EnvelopeStage stage);

    EnvelopeStage Stage() const { return stage_; }
    float Value() const { return value_; }
    float Exponent() const { return exponent_; }
    std::uint64_t StageLength() const { return length_; }
    const EnvelopeParams& Params() const { return params_; }

private:
    static constexpr std::uint32_t kAhead = StagePowerCache::kRun;
    static_assert(kAhead <= kMaxStagePowers);

    std::uint64_t LengthOf(float seconds) const;

    // to[u] = start + span * powers[u]; the two never overlap (out is the caller's, powers ours).
    // Runs of eight or more go in whole blocks of eight, the last one ending at n (a block that
    // overlaps the one before writes the same values again): no remainder loop for short runs.
    static void Scaled(float* to, const float* powers, float start, float span, std::uint32_t n) {
        if (n < kBlock) {
            for (std::uint32_t u = 0; u < n; ++u)
                to[u] = start + span * powers[u];
            return;
        }
        for (std::uint32_t u = 0; u + kBlock < n; u += kBlock)
            ScaledBlock(to + u, powers + u, start, span);
        ScaledBlock(to + n - kBlock, powers + n - kBlock, start, span);
    }
    static constexpr std::uint32_t kBlock = 8;
    // One block as one vector (GCC's vector extension: each lane the scalar arithmetic).
    static void ScaledBlock(float* to, const float* powers, float start, float span) {
        using Block = float __attribute__((vector_size(kBlock * sizeof(float))));
        Block p;
        std::memcpy(&p, powers, sizeof p);
        const Block scaled = start + span * p;
        std::memcpy(to, &scaled, sizeof scaled);
    }

    float AheadPower(std::uint64_t done) {
        if (done - aheadFirst_ >= aheadCount_) { // also true for done below aheadFirst_
            const std::uint64_t left = length_ - done;
            aheadCount_ = static_cast<std::uint32_t>(left < kAhead ? left : kAhead);
            aheadFirst_ = done;
            if (powerCache_ != nullptr)
                powerCache_->Fill(done, length_, exponent_, ahead_, aheadCount_);
            else
                StagePowers(done, length_, exponent_, ahead_, aheadCount_);
        }
        return ahead_[done - aheadFirst_];
    }

    double sampleRate_ = 48000.0;
    EnvelopeParams params_{};
    EnvelopeStage stage_ = EnvelopeStage::Idle;
    float value_ = 0.0f;
    float start_ = 0.0f;
    float target_ = 0.0f;
    float curve_ = 0.0f;
    float exponent_ = 1.0f;
    std::uint64_t count_ = 0;
    std::uint64_t length_ = 1;
    // Powers of the current stage for done = aheadFirst_ .. aheadFirst_ + aheadCount_ - 1.
    std::uint32_t aheadCount_ = 0;
    std::uint64_t aheadFirst_ = 0;
    float ahead_[kAhead] = {};
    StagePowerCache* powerCache_ = nullptr;
};

} // namespace kestrune::dsp

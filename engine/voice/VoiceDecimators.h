#pragma once
#include "engine/dsp/Decimator.h"
#include "engine/dsp/WindowSums.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#include <xmmintrin.h>
#define KESTRUNE_VOICE_DECIMATORS_SSE2 1
#endif

namespace kestrune::dsp {

// The six decimators of a voice (left, right, delay left, delay right, reverb left, reverb right)
// run as one: the channels of an oversampled sample are stored side by side, so one pass over
// the window filters them all with the coefficients of the engine's Decimator (WindowSums.h).
// Each output is the Decimator's windowed-sinc sum in double precision (the float samples are
// widened exactly). Exact shortcuts, each taken when it has held over the whole window: reverb
// sends equal to the delay sends give the same outputs, zero sends give zero, and a window that
// is all zero gives zero without work.
class VoiceDecimators {
public:
    static constexpr int kChannels = 6;

    VoiceDecimators() { Prepare(1); }

    void Prepare(std::uint32_t factor);
    void Reset();

    // One oversampled sample of the six channels, in the order above.
    void Push(const float* frame) { PushPairs(frame, frame + 2, frame + 4); }

    // Push of the frame {dry[0], dry[1], delay[0], delay[1], reverb[0], reverb[1]}.
    void PushPairs(const float* dry, const float* delay, const float* reverb)
    {
        if (lent_.line != nullptr) [[unlikely]]
            Reclaim();
        // Stored widened once here rather than at each of the taps that read a sample.
        double* a = history_[position_];
        double* b = history_[position_ + taps_];
        position_ = position_ + 1 == taps_ ? 0 : position_ + 1;
#if KESTRUNE_VOICE_DECIMATORS_SSE2
        // Widened two channels at a time.
        const __m128 dryPair = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(dry)));
        const __m128 delayPair = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(delay)));
        const __m128 reverbPair = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(reverb)));
        const __m128d pair0 = _mm_cvtps_pd(dryPair);
        const __m128d pair1 = _mm_cvtps_pd(delayPair);
        const __m128d pair2 = _mm_cvtps_pd(reverbPair);
        _mm_storeu_pd(a, pair0);
        _mm_storeu_pd(a + 2, pair1);
        _mm_storeu_pd(a + 4, pair2);
        _mm_storeu_pd(b, pair0);
        _mm_storeu_pd(b + 2, pair1);
        _mm_storeu_pd(b + 4, pair2);
        // The four sends in one register: both tests as lane compares (the same float ==, so a
        // NaN send is neither zero nor the same, and -0 counts as zero).
        const __m128 sends = _mm_movelh_ps(delayPair, reverbPair);
        const bool zero = _mm_movemask_ps(_mm_cmpeq_ps(sends, _mm_setzero_ps())) == 0xf;
        const bool same = (_mm_movemask_ps(_mm_cmpeq_ps(sends, _mm_movehl_ps(sends, sends))) & 3) == 3;
#else
        const float frame[kChannels] = {dry[0], dry[1], delay[0], delay[1], reverb[0], reverb[1]};
        for (int c = 0; c < kChannels; ++c)
            a[c] = b[c] = static_cast<double>(frame[c]);
        const bool zero = frame[2] == 0.0f && frame[3] == 0.0f && frame[4] == 0.0f && frame[5] == 0.0f;
        const bool same = frame[2] == frame[4] && frame[3] == frame[5];
#endif
        const bool silent = zero && dry[0] == 0.0f && dry[1] == 0.0f;
        const bool mono = SameBits(dry) && SameBits(delay) && SameBits(reverb);
        monoRun_ = mono ? std::min(monoRun_ + 1, kRunCap) : 0;
        zeroSendRun_ = zero ? std::min(zeroSendRun_ + 1, kRunCap) : 0;
        sameSendRun_ = same ? std::min(sameSendRun_ + 1, kRunCap) : 0;
        silentRun_ = silent ? std::min(silentRun_ + 1, kRunCap) : 0;
    }

    // The six outputs for the window of the last `taps` samples.
    void Output(float* out) const;
    // Output of `count` decimators of the same factor at once (at most 4), the same results:
    // decimators that take the same shortcut share one pass.
    static void OutputGroup(const VoiceDecimators* const* decimators, int count, float (*out)[kChannels]);

    std::uint32_t Factor() const { return factor_; }
    std::uint32_t TapCount() const { return taps_; }

    // The decimators of up to four voices of one factor over a run of oversampled frames at
    // once, the voices' channels side by side in lanes (LaneLine): each output is the same sum
    // as Output gives, bit for bit, and the banks' states afterwards are those the frames' pushes
    // leave. Row r of the line (Row(r)) holds the frame pushed r - (taps - 1) samples into the run: the
    // first taps - 1 rows are the banks' history (LoadLine), the run's frames follow.
    struct LaneLine {
        static constexpr int kVoices = 4;
        static constexpr int kVoiceLanes = 2 * kVoices; // one row's lanes of a channel pair
        static constexpr int kWidth = kChannels * kVoices;
        static constexpr std::uint32_t kMaxFrames = 64;
        // Lane of channel c of voice m.
        static constexpr int Column(int c, int m) { return (c / 2) * kVoiceLanes + 2 * m + (c & 1); }
        // A mono line holds each voice's left channels only, for voices whose left and right
        // channels are the same bits: lane 2m its dry channel, lane 2m + 1 its delay send, the
        // next block its reverb sends as Column gives them, so its sums need one block fewer.
        static constexpr int MonoColumn(int c, int m)
        {
            return c < 2 ? 2 * m : c < 4 ? 2 * m + 1 : kVoiceLanes + 2 * m + (c & 1);
        }
        // Room for several runs, so a line kept from run to run moves its history back to the
        // top only once every few runs.
        static constexpr std::uint32_t kRows = Decimator::kMaxTaps - 1 + 4 * kMaxFrames;
        alignas(64) double rows[kRows][kWidth];
        std::uint32_t base = 0; // the rows' row 0 (row r below is rows[base + r])
        double* Row(std::uint32_t r) { return rows[base + r]; }
        const double* Row(std::uint32_t r) const { return rows[base + r]; }
    };
    // The history of voice m into the line's first taps - 1 rows (taken back first from a line
    // it is lent to).
    void LoadLine(LaneLine& line, int m, bool mono = false);
    // Clears voice m's lanes of the history rows, for a lane no bank is in.
    static void ClearLine(LaneLine& line, int m, std::uint32_t taps);
    // After `frames` frames of voice m were pushed into the line: the bank's state as if pushed.
    // The caller may know that every frame of the run had reverb sends equal to its delay sends
    // (sendsSame) or all sends zero (sendsZero), which spares the comparisons.
    void StoreLine(const LaneLine& line, int m, std::uint32_t frames, bool sendsSame, bool sendsZero)
    {
        CountLine(line, m, frames, kChannels, sendsSame, sendsZero);
        StoreHistory(line, m, frames, kChannels);
    }
    // StoreLine in two halves, for a line whose rows hold only the first `channels` channels
    // (2, 4 or 6): the reverb sends of a 4-channel line are its delay sends and the sends of a
    // 2-channel line are zero, whatever their rows hold. CountLine moves the shortcuts' runs on
    // by the frames (each run, so the next run of the line knows what its history holds);
    // StoreHistory gives the bank the window after the last frame, once its lanes leave the line.
    // `mono`: the line is a mono one (LaneLine::MonoColumn). A caller that never makes mono
    // lines may leave the mono frames uncounted (countMono false): the history then counts as
    // not mono until enough mono frames follow.
    void CountLine(const LaneLine& line, int m, std::uint32_t frames, int channels, bool sendsSame, bool sendsZero,
                   bool mono = false, bool countMono = true);
    void StoreHistory(const LaneLine& line, int m, std::uint32_t frames, int channels, bool mono = false);
    // A group's output stage may keep the bank's history in its line from run to run and from
    // block to block: after CountLine of a run's `frames` frames of voice m in a line of
    // `channels` channels, Lend records that the window is there. The bank takes it back
    // (StoreHistory) before its next push or LoadLine, or when the line's owner calls Reclaim;
    // Prepare and Reset drop it. The line must keep those rows until then.
    void Lend(const LaneLine& line, int m, std::uint32_t frames, int channels, bool mono)
    {
        lent_ = {&line, m, frames, channels, mono};
    }
    bool LentTo(const LaneLine& line, int m) const { return lent_.line == &line && lent_.member == m; }
    std::uint32_t LentFrames() const { return lent_.frames; }
    void Reclaim()
    {
        if (lent_.line != nullptr)
            StoreHistory(*lent_.line, lent_.member, lent_.frames, lent_.channels, lent_.mono);
    }
    // Whether the bank's history and the `frames` frames of voice m in the line after it are all
    // zero (after CountLine of those frames): every window over them sums to zero.
    bool SilentOver(std::uint32_t frames) const { return silentRun_ >= taps_ - 1 + frames; }
    // The outputs after each `Factor()` frames of the line, `outputs` of them: lanes 0 ..
    // 8 * (channels / 2) - 1 of out[i] (the dry pairs, then the delay pairs, then the reverb pairs).
    // Only the lanes of the first `voices` voices of each pair of channels need be summed.
    void SumLine(const LaneLine& line, std::uint32_t outputs, int channels, float (*out)[LaneLine::kWidth],
                 int voices = 4) const;
    // Whether the bank's history (the rows LoadLine gives) has reverb sends equal to the delay
    // sends, and sends all zero.
    bool HistorySendsSame() const { return sameSendRun_ + 1 >= taps_; }
    bool HistorySendsZero() const { return zeroSendRun_ + 1 >= taps_; }
    // Whether every channel pair of the bank's history has the same bits left and right.
    bool HistoryMono() const { return monoRun_ + 1 >= taps_; }

private:
    static constexpr std::uint32_t kRunCap = 2 * Decimator::kMaxTaps;

    std::uint32_t factor_ = 1;
    std::uint32_t taps_ = 1;
    // The window positions whose coefficients can change a float result (the Blackman window's
    // end taps are below 1e-12 and are left out).
    std::uint32_t firstTap_ = 0;
    std::uint32_t lastTap_ = 0;
    std::uint32_t position_ = 0;
    std::uint32_t zeroSendRun_ = 0;
    std::uint32_t sameSendRun_ = 0;
    std::uint32_t silentRun_ = 0;
    std::uint32_t monoRun_ = 0;
    static bool SameBits(const float* pair) { return std::memcmp(pair, pair + 1, sizeof(float)) == 0; }
    // The window sums' builds for the target allowed when the bank was prepared.
    WindowSumsFunction sums_ = nullptr;
    LineSumsFunction lineSums_ = nullptr;
    // By window slot, oldest sample first.
    double coefficients_[Decimator::kMaxTaps] = {};
    // The channels each window sum must give (the rest follow from the shortcuts); 0 for none.
    int ChannelsToSum() const
    {
        if (silentRun_ >= taps_)
            return 0;
        if (zeroSendRun_ >= taps_)
            return 2;
        return sameSendRun_ >= taps_ ? 4 : kChannels;
    }
    // The outputs the shortcuts give, after the window sums of `channels` channels.
    static void Finish(int channels, float* out)
    {
        if (channels == 4) { // the reverb sends are the delay sends
            out[4] = out[2];
            out[5] = out[3];
        } else {
            for (int c = channels; c < kChannels; ++c)
                out[c] = 0.0f;
        }
    }

    struct Lent {
        const LaneLine* line = nullptr; // none: the history is the bank's own
        int member = 0;
        std::uint32_t frames = 0;
        int channels = kChannels;
        bool mono = false;
    };
    Lent lent_;

    // Every row twice, so the window of the last `taps` rows is one contiguous run; one more
    // row that the sums may read past the last.
    alignas(16) double history_[2 * Decimator::kMaxTaps + 1][kChannels] = {};
};

} // namespace kestrune::dsp

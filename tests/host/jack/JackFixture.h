#pragma once
// A private JACK server on the dummy backend and a small capture client that measures what a
// program plays into it. The server runs under a unique name that JACK_DEFAULT_SERVER points
// every client of this process at; it is started and stopped by process id.
#include "tests/support/ChildProcess.h"

#include <jack/jack.h>

#include <atomic>
#include <optional>
#include <string>

namespace kestrune::desktop::test {

class JackServer {
public:
    JackServer();
    JackServer(const JackServer&) = delete;
    JackServer& operator=(const JackServer&) = delete;

    // False when jackd did not start or accept a client within a few seconds.
    bool Running() const { return running_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::optional<kestrune::test::ChildProcess> jackd_;
    bool running_ = false;
};

// Two input ports; the process callback sums the squares of what arrives.
class CaptureClient {
public:
    CaptureClient();
    ~CaptureClient();
    CaptureClient(const CaptureClient&) = delete;
    CaptureClient& operator=(const CaptureClient&) = delete;

    bool Open() const { return client_ != nullptr; }
    // Connects "<client>:out_1" and "out_2" to the inputs; false when a port is missing.
    bool ConnectFrom(const std::string& client);
    void Reset();
    // Waits up to timeoutMs for this many frames to arrive; false on timeout.
    bool WaitForFrames(long frames, int timeoutMs) const;
    double Rms() const;
    long Frames() const { return frames_.load(); }

private:
    static int Process(jack_nframes_t frames, void* self);

    jack_client_t* client_ = nullptr;
    jack_port_t* inputs_[2] = {};
    std::atomic<long> frames_{0};
    std::atomic<double> sumSquares_{0.0};
};

// An empty ALSA configuration, so ALSA shows no device and JUCE cannot choose it over JACK.
void HideAlsaDevices();

} // namespace kestrune::desktop::test

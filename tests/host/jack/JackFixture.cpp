/*
 * Starts a private jackd on the dummy backend and measures the sound that reaches a capture
 * client. The server's constructor exports its name before it spawns jackd, so clients opened
 * afterwards look for that server. The capture client's process callback adds up squared samples
 * and frames in two atomics, which the test thread polls, resets and turns into a level. A test
 * needs the running server first, then the client, then the connection.
 */
#include "JackFixture.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace kestrune::desktop::test {
namespace {

using Clock = std::chrono::steady_clock;

bool CanConnect()
{
    jack_status_t status{};
    // JackNoStartServer keeps a failed probe from launching a server itself, which would falsify
    // the answer.
    jack_client_t* probe = jack_client_open("KestruneProbe", JackNoStartServer, &status);
    if (probe == nullptr)
        return false;
    jack_client_close(probe);
    return true;
}

// JACK prints to stderr on every failed connection attempt while the server starts.
void QuietJackErrors()
{
    jack_set_error_function([](const char*) {});
    jack_set_info_function([](const char*) {});
}

} // namespace

JackServer::JackServer() : name_("kestrune-test-" + std::to_string(getpid()))
{
    QuietJackErrors();
    setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
    setenv("JACK_NO_AUDIO_RESERVATION", "1", 1);
    jackd_.emplace(std::vector<std::string>{"jackd", "-n", name_, "-d", "dummy", "-r", "48000", "-p", "256"},
                   std::vector<std::string>{});
    if (!jackd_->Started())
        return;
    // A started process does not accept clients at once, so this probes for up to 10 seconds. The
    // 50 ms wait for an exit is also the pause between probes.
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        if (CanConnect()) {
            running_ = true;
            return;
        }
        if (jackd_->WaitForExit(std::chrono::milliseconds(50))) // jackd gave up
            return;
    }
}

CaptureClient::CaptureClient()
{
    QuietJackErrors();
    jack_status_t status{};
    client_ = jack_client_open("KestruneCapture", JackNoStartServer, &status);
    if (client_ == nullptr)
        return;
    inputs_[0] = jack_port_register(client_, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    inputs_[1] = jack_port_register(client_, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client_, &CaptureClient::Process, this);
    // Ports and callback come before activation, because the callback may run from then on. After
    // a failure the null client makes Open() false and leaves the destructor nothing to close.
    if (inputs_[0] == nullptr || inputs_[1] == nullptr || jack_activate(client_) != 0) {
        jack_client_close(client_);
        client_ = nullptr;
    }
}

CaptureClient::~CaptureClient()
{
    if (client_ != nullptr) {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
}

bool CaptureClient::ConnectFrom(const std::string& client)
{
    for (int i = 0; i < 2; ++i) {
        // JACK names count from 1: index 0 connects "out_1" to "in_1".
        const std::string source = client + ":out_" + std::to_string(i + 1);
        if (jack_connect(client_, source.c_str(), jack_port_name(inputs_[i])) != 0)
            return false;
    }
    return true;
}

int CaptureClient::Process(jack_nframes_t frames, void* self)
{
    auto& capture = *static_cast<CaptureClient*>(self);
    double sum = 0.0;
    for (jack_port_t* port : capture.inputs_) {
        const auto* samples = static_cast<const float*>(jack_port_get_buffer(port, frames));
        for (jack_nframes_t i = 0; i < frames; ++i)
            sum += static_cast<double>(samples[i]) * samples[i];
    }
    // Only this callback adds; the test thread reads or resets between measurements.
    capture.sumSquares_.store(capture.sumSquares_.load() + sum);
    // Raised after the sum, so that frames seen by WaitForFrames are already part of sumSquares_.
    capture.frames_.fetch_add(static_cast<long>(frames));
    return 0;
}

void CaptureClient::Reset()
{
    frames_.store(0);
    sumSquares_.store(0.0);
}

bool CaptureClient::WaitForFrames(long frames, int timeoutMs) const
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (frames_.load() < frames) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

double CaptureClient::Rms() const
{
    const long frames = frames_.load();
    // Each frame brings one sample per port, hence the 2: 100 frames of constant 0.5 sum to 50,
    // and sqrt(50 / 200) is 0.5. No frames give 0 instead of a division by zero.
    return frames > 0 ? std::sqrt(sumSquares_.load() / (2.0 * static_cast<double>(frames))) : 0.0;
}

void HideAlsaDevices()
{
    const auto path = std::filesystem::temp_directory_path() / ("kestrune-empty-alsa-" + std::to_string(getpid()) + ".conf");
    std::ofstream(path).flush();
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
}

} // namespace kestrune::desktop::test

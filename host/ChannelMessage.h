#pragma once
#include <cstdint>

namespace kestrune::desktop {

// A MIDI channel-voice message as the host accepts it: status 0x80..0xEF, two bytes for program
// change and channel pressure and three for the rest, every data byte below 0x80.
constexpr bool IsChannelVoiceMessage(const std::uint8_t* bytes, int length)
{
    if (bytes == nullptr || length < 1)
        return false;
    const std::uint8_t status = bytes[0];
    if (status < 0x80 || status > 0xEF)
        return false;
    const bool twoBytes = status >= 0xC0 && status <= 0xDF;
    if (length != (twoBytes ? 2 : 3))
        return false;
    for (int i = 1; i < length; ++i)
        if (bytes[i] >= 0x80)
            return false;
    return true;
}

// Receive channel 0 takes every channel; 1..16 only that one.
constexpr bool IsOnReceiveChannel(std::uint8_t status, int receiveChannel)
{
    return receiveChannel == 0 || receiveChannel == (status & 0x0F) + 1;
}

constexpr int ChannelIndexOf(std::uint8_t status) { return status & 0x0F; }

} // namespace kestrune::desktop

#include "host/ChannelMessage.h"

#include <gtest/gtest.h>

#include <vector>

namespace kestrune::desktop {
namespace {

struct MessageCase {
    std::vector<std::uint8_t> bytes;
    bool accepted;
};

TEST(ChannelMessage, AcceptsOnlyWellFormedChannelVoiceMessages)
{
    const MessageCase cases[] = {
        {{0x90, 60, 100}, true},   // note on
        {{0x80, 60, 0}, true},     // note off
        {{0xB3, 64, 127}, true},   // controller on channel 4
        {{0xEF, 0, 64}, true},     // pitch bend, channel 16
        {{0xC0, 5}, true},         // program change: two bytes
        {{0xD2, 90}, true},        // channel pressure: two bytes
        {{0xC0, 5, 0}, false},     // program change with three bytes
        {{0xD0, 90, 1}, false},
        {{0x90, 60}, false},       // note on too short
        {{0x90, 0x80, 100}, false}, // data byte with the top bit
        {{0x90, 60, 0xFF}, false},
        {{0xF8}, false},            // clock
        {{0xF0, 1, 2}, false},      // system exclusive
        {{0x40, 60, 100}, false},   // no status byte
        {{}, false},
    };
    for (const MessageCase& c : cases)
        EXPECT_EQ(IsChannelVoiceMessage(c.bytes.data(), static_cast<int>(c.bytes.size())), c.accepted)
            << "status " << (c.bytes.empty() ? -1 : c.bytes[0]) << ", " << c.bytes.size() << " bytes";
}

TEST(ChannelMessage, ReceiveChannelZeroTakesEveryChannel)
{
    EXPECT_TRUE(IsOnReceiveChannel(0x95, 0));
    EXPECT_TRUE(IsOnReceiveChannel(0x92, 3));
    EXPECT_FALSE(IsOnReceiveChannel(0x94, 3));
    EXPECT_TRUE(IsOnReceiveChannel(0xBF, 16));
}

} // namespace
} // namespace kestrune::desktop

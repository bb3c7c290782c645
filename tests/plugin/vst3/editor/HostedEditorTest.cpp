// The plug-in's own editor, opened by a real VST3 host on an X display.
#include "../PluginHost.h"
#include "plugin/state/HostStateText.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <atomic>
#include <memory>
#include <thread>

namespace kestrune::plugin::test {
namespace {

constexpr double kRate = 48000.0;
// Preparation and the render thread's buffer share this size, so no block is larger than the
// plug-in was prepared for.
constexpr int kBlock = 256;

// A host application installs X error handlers; without one, an X error of a fresh window (a
// BadAtom on a property change) ends the process. Ignored here, as JUCE's own handler does.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

class HostedEditor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Xlib needs this call ahead of its others when several threads may use it, so it precedes
        // the JUCE runtime.
        XInitThreads();
        XSetErrorHandler(IgnoreXError);
        juce_ = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    static void TearDownTestSuite() { juce_.reset(); }

    void SetUp() override
    {
        std::string error;
        instance_ = LoadPlugin(kRate, kBlock, error);
        ASSERT_NE(instance_, nullptr) << error;
        instance_->prepareToPlay(kRate, kBlock);
    }
    void TearDown() override
    {
        // A failed load ends SetUp early, yet gtest still calls TearDown, so the instance can be
        // null here.
        if (instance_ != nullptr)
            instance_->releaseResources();
        instance_.reset();
    }

    // The host's window for the plug-in's view, on the desktop as a host shows it.
    std::unique_ptr<juce::AudioProcessorEditor> OpenEditor()
    {
        // The caller owns the editor and must destroy it before TearDown resets the instance it
        // belongs to.
        std::unique_ptr<juce::AudioProcessorEditor> editor(instance_->createEditor());
        if (editor != nullptr) {
            editor->addToDesktop(juce::ComponentPeer::windowHasTitleBar);
            editor->setVisible(true);
            // The test runs on the message thread, so window messages are handled only while this
            // loop runs, here for 50 ms.
            juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
        }
        return editor;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance_;

private:
    static inline std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce_;
};

TEST_F(HostedEditor, OpensAtTheStoredSizeWithinItsLimits)
{
    struct Case {
        int storedWidth, storedHeight, width, height;
    };
    // A stored 960 x 640 is raised to 1280 x 800, 3000 x 2000 is cut to 2400 x 1600, and 1500 x
    // 900 passes unchanged.
    for (const Case c : {Case{960, 640, 1280, 800}, Case{3000, 2000, 2400, 1600}, Case{1500, 900, 1500, 900}}) {
        SCOPED_TRACE(std::to_string(c.storedWidth) + " x " + std::to_string(c.storedHeight));
        // Starting from the plug-in's current state changes nothing but the size.
        HostState state = ReadHostState(ReadPluginState(*instance_));
        state.width = c.storedWidth;
        state.height = c.storedHeight;
        WritePluginState(*instance_, WriteHostState(state));

        const auto editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);
    }
}

TEST_F(HostedEditor, OpensAndClosesWhileTheHostRenders)
{
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread audio([&] {
        juce::AudioBuffer<float> buffer(2, kBlock);
        juce::MidiBuffer midi;
        int block = 0;
        while (!stop.load()) {
            midi.clear();
            // A note starts every 64 blocks and is released 32 blocks later. Keys climb from 60 to
            // 71 and wrap: block 64 plays 61, block 768 plays 60 again.
            if (block % 64 == 0)
                midi.addEvent(juce::MidiMessage::noteOn(1, 60 + block / 64 % 12, std::uint8_t{100}), 0);
            if (block % 64 == 32)
                midi.addEvent(juce::MidiMessage::allNotesOff(1), 0);
            // processBlock works in place, so the buffer still holds the previous block's output.
            buffer.clear();
            instance_->processBlock(buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < kBlock; ++i)
                    if (!std::isfinite(buffer.getSample(ch, i)))
                        finite.store(false);
            ++block;
            blocks.store(block);
            // A block lasts about 5.3 ms of audio, so this pause lets rendering run up to roughly
            // ten times faster than real time.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    for (int round = 0; round < 10; ++round) {
        auto editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(30);
        editor.reset();
    }
    stop.store(true);
    audio.join();
    // The finite flag starts true and would pass with nothing rendered, so the block count has to
    // show that the thread ran.
    EXPECT_GT(blocks.load(), 10);
    EXPECT_TRUE(finite.load());
}

} // namespace
} // namespace kestrune::plugin::test

// Sound learning from the main window: LEARN mode, the WAV chooser, the background learn job and
// the sound or error it ends with.
#include "ui/main/MainComponent.h"

#include "host/KestruneAudio.h"
#include "io/jobs/Executors.h"
#include "learn/LearnJob.h"
#include "ui/common/UiServices.h"
#include "ui/main/StatusTexts.h"

namespace kestrune::desktop {

// Teaches the window a sound from a WAV file, in a background job that can be cancelled. A chosen
// file passes through OnLearnFileChosen() to BeginLearn(), which submits LearnJob() and keeps the
// request in learnRequest. ShowLearnResult() and ShowLearnError() end the drop zone's learning
// state, and the first also loads the sound into the session. Both a new job and leaving LEARN
// mode go through CancelLearn().
void MainComponent::ConfigureLearn()
{
    learnDropZone.onChooseFile = [this] { ChooseLearnFile(); };
    learnButton.setClickingTogglesState(true);
    learnButton.onClick = [this] {
        SetLearnMode(learnButton.getToggleState());
        ReclaimKeyboardFocus();
    };
    workspace.onCaptureArp = [this](std::uint64_t lane) { StartArpCapture(lane); };
    workspace.onLearnReference = [this] { ChooseLearnFile(); };
}

void MainComponent::SetLearnMode(bool on)
{
    // Set before resized(), which reads it to show or hide the drop zone. Turning the mode off
    // also cancels a running job.
    learnMode = on;
    resized();
    learnButton.setToggleState(on, juce::dontSendNotification);
    if (on)
        return;
    CancelLearn();
    ReclaimKeyboardFocus();
}

void MainComponent::ChooseLearnFile()
{
    if (learnDropZone.IsLearning())
        return;
    FileRequest request;
    request.title = "Teach Kestrune a sound";
    request.filters = "*.wav";
    // The answer can arrive after the window has closed; the SafePointer is then null and the
    // choice is dropped.
    CurrentUiServices().ChooseFile(request, [safe = juce::Component::SafePointer<MainComponent>(this)](juce::File file) {
        if (safe != nullptr)
            safe->OnLearnFileChosen(file);
    });
}

void MainComponent::OnLearnFileChosen(const juce::File& chosen)
{
    if (chosen.existsAsFile()) {
        // The chooser can also be opened from the workspace with LEARN mode off, so the mode is
        // switched on here before the job starts.
        learnMode = true;
        resized();
        learnButton.setToggleState(true, juce::dontSendNotification);
        BeginLearn(chosen);
        return;
    }
    // A dismissed chooser hands over a file that doesn't exist, and so ends LEARN mode as well.
    SetLearnMode(false);
}

void MainComponent::BeginLearn(const juce::File& wav)
{
    // Has to precede SetState(true, ...): cancelling resets a drop zone that shows learning and
    // would wipe the new message.
    CancelLearn();
    browser.CancelRead(); // a patch still being read must not replace the learned sound
    learnDropZone.SetState(true, "Analyzing " + wav.getFileName() + "\nSearching Kestrune's synthesis space"
                                     + juce::String::charToString(juce::juce_wchar(0x2026)));
    ShowStatus("LEARN / ANALYZING");
    learnFileName = wav.getFileName();
    try {
        const std::string path = wav.getFullPathName().toStdString();
        // The job gets a copy of the path and no pointer to the window, so it never touches window
        // state from its own thread.
        learnRequest = jobs::LearnExecutor().Submit<std::shared_ptr<const learn::LearnResult>>(
            [path](std::stop_token stop) { return LearnJob(path, stop); });
    } catch (const std::exception& error) {
        ShowLearnError(juce::String::fromUTF8(error.what()));
    }
}

std::shared_ptr<const learn::LearnResult> MainComponent::LearnJob(const std::string& path, std::stop_token stop)
{
    return learn::RunLearnJob(std::filesystem::path(path), stop);
}

void MainComponent::ShowLearnResult(std::shared_ptr<const learn::LearnResult> result, const juce::String& fileName)
{
    learnSummary = LearnSummaryText(static_cast<std::uint8_t>(result->patch.architecture), result->loss, result->renders);
    learnDropZone.SetState(false, "Learned " + fileName + "\n" + learnSummary + "\nLeave LEARN to edit the structure.");
    io::PatchDocument document;
    document.patch = result->patch;
    document.name = ("LEARN / " + fileName).toStdString();
    // The empty File goes with a sound that was learned, not opened from a patch file.
    if (LoadDocumentIntoSession(std::move(document), juce::File()))
        ShowStatus("LEARN / " + learnSummary, 90);
}

void MainComponent::ShowLearnError(juce::String message)
{
    learnDropZone.SetState(false, "Could not learn this file\n" + message);
    ShowStatus("LEARN ERROR", 90);
}

void MainComponent::CancelLearn()
{
    // The request is cancelled even when the drop zone shows no learning, so that no job the
    // window started can deliver after this.
    learnRequest.Cancel();
    // Only a learning state is cleared, so the text of a finished result or an error stays
    // readable.
    if (learnDropZone.IsLearning())
        learnDropZone.SetState(false, {});
}

} // namespace kestrune::desktop

#include "ui/testing/ScriptedUiServices.h"

#include <algorithm>

namespace kestrune::desktop::testing {

ScriptedUiServices::ScriptedUiServices() : installed(*this) {}

bool ScriptedUiServices::IsKeyDown(int keyCode)
{
    return std::find(keysDown.begin(), keysDown.end(), keyCode) != keysDown.end();
}

void ScriptedUiServices::ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options&,
                                       std::function<void(int)> done)
{
    menusShown.push_back(MenuItems(menu));
    int answer = 0;
    if (!menuAnswers.empty()) {
        answer = menuAnswers.front();
        menuAnswers.pop_front();
    }
    juce::MessageManager::callAsync([done = std::move(done), answer] {
        if (done)
            done(answer);
    });
}

void ScriptedUiServices::ShowTextDialog(const juce::String& title, const juce::String&, const juce::String& initialText,
                                        std::function<void(bool, juce::String)> done)
{
    textDialogsShown.push_back(title);
    std::optional<juce::String> answer;
    if (!textAnswers.empty()) {
        answer = textAnswers.front();
        textAnswers.pop_front();
    }
    juce::MessageManager::callAsync([done = std::move(done), answer, initialText] {
        if (done)
            done(answer.has_value(), answer.value_or(initialText));
    });
}

void ScriptedUiServices::ShowMessageBox(juce::MessageBoxIconType icon, const juce::String& title,
                                        const juce::String& message)
{
    messageBoxes.push_back({icon, title, message});
}

void ScriptedUiServices::ChooseFile(const FileRequest& request, std::function<void(juce::File)> done)
{
    fileRequests.push_back(request);
    juce::File answer;
    if (!fileAnswers.empty()) {
        answer = fileAnswers.front();
        fileAnswers.pop_front();
    }
    juce::MessageManager::callAsync([done = std::move(done), answer] {
        if (done)
            done(answer);
    });
}

bool ScriptedUiServices::WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes)
{
    if (failWrites > 0) {
        --failWrites;
        return false;
    }
    if (!files.WriteFileAtomically(file, bytes))
        return false;
    filesWritten.push_back(file);
    return true;
}

} // namespace kestrune::desktop::testing

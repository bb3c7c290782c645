/*
 * Plays the user's part for code that asks for menus, dialogs or files. A request is recorded and
 * takes the front of its answer queue at once; only the callback waits for the message loop.
 * Answers must therefore be queued before the request, and they pair up in request order.
 */
#include "ui/testing/ScriptedUiServices.h"

#include <algorithm>

namespace kestrune::desktop::testing {

namespace {

// The next scripted answer, or `fallback` when the script has run out.
template <typename T>
T Next(std::deque<T>& answers, T fallback = {})
{
    if (answers.empty())
        return fallback;
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

// Delivers `answer` on the message loop's next pass, as a real dialog answers after returning.
template <typename Done, typename Answer>
void AnswerLater(Done done, Answer answer)
{
    // Callback and answer are moved into the lambda because the caller has returned by the time it
    // runs. With an empty callback the answer is still used up.
    juce::MessageManager::callAsync([done = std::move(done), answer = std::move(answer)] {
        if (done)
            done(answer);
    });
}

} // namespace

// `installed` is declared last, so the other members exist before it receives *this and outlive it
// on destruction.
ScriptedUiServices::ScriptedUiServices() : installed(*this) {}

bool ScriptedUiServices::IsKeyDown(int keyCode)
{
    return std::find(keysDown.begin(), keysDown.end(), keyCode) != keysDown.end();
}

void ScriptedUiServices::ShowMenuAsync(const juce::PopupMenu& menu, const juce::PopupMenu::Options&,
                                       std::function<void(int)> done)
{
    menusShown.push_back(MenuItems(menu));
    AnswerLater(std::move(done), Next(menuAnswers, 0));
}

void ScriptedUiServices::ShowTextDialog(const juce::String& title, const juce::String&, const juce::String& initialText,
                                        std::function<void(bool, juce::String)> done)
{
    textDialogsShown.push_back(title);
    const auto answer = Next(textAnswers);
    // An empty queue acts like a queued nullopt: false, with the initial text. A queued empty
    // string is still an OK and reports true.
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

void ScriptedUiServices::ShowChoiceDialog(const ChoiceRequest& request, std::function<void(int)> done)
{
    choicesShown.push_back(request);
    AnswerLater(std::move(done), Next(choiceAnswers, 0));
}

void ScriptedUiServices::ChooseFile(const FileRequest& request, std::function<void(juce::File)> done)
{
    fileRequests.push_back(request);
    AnswerLater(std::move(done), Next(fileAnswers));
}

bool ScriptedUiServices::WriteFileAtomically(const juce::File& file, const juce::MemoryBlock& bytes)
{
    // With failWrites at 2, two calls return false and go unrecorded; the third really writes the
    // file.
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

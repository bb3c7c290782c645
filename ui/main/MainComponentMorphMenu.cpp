// The A/B menu of the morph slider, its buttons and a control: store, load from a file (choosing
// A or B of a file with a pair), swap, save the pair and spawn the blend.
#include "ui/main/MainComponent.h"

#include "io/PatchFile.h"
#include "ui/common/UiServices.h"
#include "ui/main/VariationCommands.h"
#include "ui/main/VariationMenus.h"

#include <filesystem>
#include <memory>

namespace kestrune::desktop {
namespace {

juce::String FromUtf8(const std::string& text) { return juce::String::fromUTF8(text.data(), static_cast<int>(text.size())); }

// "Load " and the file's sound name, as the undo label and the status name it.
juce::String LoadName(const io::PatchDocument& document) { return "Load " + FromUtf8(CapText(document.name, kMaxNameChars)); }

} // namespace

// Captures the session when the menu opens and builds both documents from it. Saving the pair or
// the blend therefore writes the sound as it was at that moment, even if it changes while the menu
// is open.
void MainComponent::ShowMorphMenu(juce::Component* target, dsp::ControlId control)
{
    const auto state = std::make_unique<plugin::HostState>(CaptureSessionState());
    io::PatchDocument pair = DocumentFromHostState(*state);
    io::PatchDocument blend = SoundDocumentFromHostState(*state);
    // An id at or above kControlCount stands for no control. HandleMorphMenuResult repeats the
    // test before it opens the modulation menu.
    const bool withControl = control < dsp::kControlCount;
    const auto options = juce::PopupMenu::Options().withTargetComponent(target != nullptr ? target : &morphActionsButton);
    // The callback runs after this method has returned, so it owns the two documents and holds the
    // window through a SafePointer, which becomes null if the window is deleted first.
    CurrentUiServices().ShowMenuAsync(
        BuildMorphMenu(withControl), options,
        [safe = juce::Component::SafePointer<MainComponent>(this), pair = std::move(pair), blend = std::move(blend),
         control](int item) {
            if (safe != nullptr)
                safe->HandleMorphMenuResult(item, pair, blend, control);
        });
}

// The case numbers must match the item ids that BuildMorphMenu gives out. A number without a case
// changes nothing, but keyboard focus is still taken back.
void MainComponent::HandleMorphMenuResult(int item, const io::PatchDocument& pair, const io::PatchDocument& blend,
                                          dsp::ControlId control)
{
    switch (item) {
    case 1: StoreCurrentInA(); break;
    case 2: StoreCurrentInB(); break;
    case 3:
        BeginEdit("Swap A/B");
        session.SwapEndpoints();
        // Exchanging the ends mirrors the position: a blend at 0.25 between the old A and B is the
        // same blend at 0.75 afterwards. The patch is therefore left alone and only the session
        // state goes to the host.
        morphSlider.setValue(1.0 - morphSlider.getValue(), juce::dontSendNotification);
        UpdateMorphTooltip();
        SyncToHost();
        MarkEdited("Sound edit");
        CommitEdit();
        break;
    case 4: SaveSoundCopy(pair, "A-B pair"); break;
    case 5:
        if (control < dsp::kControlCount)
            ShowModulationMenuFor(control, &workspace);
        break;
    case 6: SaveSoundCopy(blend, "blend", true); break;
    case 7: LoadMorphEndpoint(false); break;
    case 8: LoadMorphEndpoint(true); break;
    default: break;
    }
    ReclaimKeyboardFocus();
}

// The design epoch is recorded as the chooser opens. HandleMorphEndpointFile compares it with the
// epoch at the time of the answer and drops the choice if they differ.
void MainComponent::LoadMorphEndpoint(bool toB)
{
    FileRequest request;
    request.title = toB ? "Load patch into B" : "Load patch into A";
    request.filters = "*.kestrune";
    CurrentUiServices().ChooseFile(request, [safe = juce::Component::SafePointer<MainComponent>(this), toB,
                                             epoch = session.DesignEpoch()](juce::File file) {
        if (safe != nullptr)
            safe->HandleMorphEndpointFile(file, toB, epoch);
    });
}

void MainComponent::HandleMorphEndpointFile(const juce::File& file, bool toB, std::uint64_t epoch)
{
    // A cancelled chooser gives a file that does not exist, so it ends here without a message.
    if (!file.existsAsFile())
        return;
    session.PullFromHost(); // the plug-in's host may have moved on while the chooser was open
    if (session.DesignEpoch() != epoch)
        return; // a load or a host replacement came between: the choice is stale
    try {
        io::PatchDocument document = io::ReadPatchFile(std::filesystem::path(file.getFullPathName().toStdString()));
        if (document.name.empty())
            document.name = file.getFileNameWithoutExtension().toStdString();
        // For a file with a single sound the endpoint is stored inside this call, so the catch
        // below covers the store as well as the reading.
        AskMorphImportEndpoint(std::move(document), toB);
    } catch (const std::exception& error) {
        ShowStatus("ENDPOINT LOAD ERROR / " + juce::String::fromUTF8(error.what()), 120);
    }
}

// A document without snapshots is stored at once. One with a pair needs an answer first, and
// HandleMorphImportChoice finishes the work.
void MainComponent::AskMorphImportEndpoint(io::PatchDocument document, bool toB)
{
    if (document.snapshots == nullptr) {
        StoreMorphEndpoint(document.patch, toB, LoadName(document));
        return;
    }
    ChoiceRequest request;
    request.title = "Choose source endpoint";
    request.message = FromUtf8(CapText(document.name, kMaxNameChars))
                    + " contains A and B. Which sound should be loaded into " + (toB ? "B?" : "A?");
    request.componentId = "morph-import-choice";
    request.buttons = {{"Cancel", 0}, {"Use A", 1}, {"Use B", 2}};
    // The move empties document, so the name must already be in the message. The callback shares
    // one constant copy.
    auto shared = std::make_shared<const io::PatchDocument>(std::move(document));
    // The epoch is taken afresh, so the later check covers only the time this dialog is open.
    CurrentUiServices().ShowChoiceDialog(request, [safe = juce::Component::SafePointer<MainComponent>(this), shared,
                                                   toB, epoch = session.DesignEpoch()](int result) {
        if (safe != nullptr)
            safe->HandleMorphImportChoice(result, *shared, toB, epoch);
    });
}

void MainComponent::HandleMorphImportChoice(int result, const io::PatchDocument& document, bool toB,
                                            std::uint64_t epoch)
{
    if ((result != 1 && result != 2) || document.snapshots == nullptr)
        return;
    // The pull comes before the comparison, because it can bring in the very replacement that
    // makes the epochs differ.
    session.PullFromHost();
    if (session.DesignEpoch() != epoch)
        return;
    // The file's endpoint and the session's endpoint are chosen independently. With result 1 and
    // toB true, the file's A is stored in the session's B.
    StoreMorphEndpoint(result == 1 ? document.snapshots->a : document.snapshots->b, toB, LoadName(document));
}

} // namespace kestrune::desktop

/*
 * Splits a section's members into rows, chosen by architecture, page width and module kinds.
 * BuildModuleRows is the entry: a customised page is packed in member order, a subtractive page is
 * built group by group, and other pages start from default rows, out of which recognised groups
 * are lifted into rows of their own. Order inside a lifted row matters, because ArrangeSpecialRow
 * recognises a row by its leading titles and then places modules by position. The helpers share no
 * state but the row list handed to them, and a module that enters a new row has to leave its old
 * one.
 */
#include "ui/boards/ModuleRows.h"

#include <algorithm>

namespace kestrune::desktop {
namespace {

bool IsOneOf(const std::string& title, std::initializer_list<std::string_view> titles)
{
    return std::find(titles.begin(), titles.end(), title) != titles.end();
}

bool Holds(const std::vector<int>& list, int index) { return std::find(list.begin(), list.end(), index) != list.end(); }

// The most modules of one title class that share a row at page width W.
int RowCapacity(int titleClass, int W)
{
    // The capacity for operators and modulations jumps from 2 to 4, so it does not by itself split
    // a set of four into three and one.
    switch (titleClass) {
    case 0: return W >= 1020 ? 3 : W >= 600 ? 2 : 1;
    case 2: case 3: return W >= 1120 ? 4 : W >= 570 ? 2 : 1;
    case 4: return W >= 880 ? 3 : W >= 610 ? 2 : 1;
    case 6: return W >= 1120 ? 4 : W >= 680 ? 3 : W >= 520 ? 2 : 1;
    case 7: return W >= 700 ? 2 : 1;
    case 8: return W >= 1040 ? 3 : W >= 700 ? 2 : 1;
    default: return 1;
    }
}

int PreferredWidthWithGaps(const SectionPage& page, const std::vector<int>& list)
{
    int sum = 0;
    for (int index : list)
        sum += PreferredModuleWidth(page, index);
    // An empty list gives 0, because the gap count is held at zero instead of becoming -1.
    return sum + page.gap * std::max(static_cast<int>(list.size()) - 1, 0);
}

// Puts the new rows in front of the remaining ones, after taking their modules out of those.
void PutRowsInFront(std::vector<ModuleRow>& rows, std::vector<ModuleRow> front)
{
    // The removal comes first so that a lifted module does not also stay in its default row.
    for (const ModuleRow& row : front)
        RemovePanelsFromRows(rows, row);
    front.insert(front.end(), rows.begin(), rows.end());
    rows = std::move(front);
}

// The width a member takes on a customised page: its custom width, else its items with gaps.
int CustomisedModuleWidth(const SectionPage& page, int index)
{
    const ModulePanelRecord& panel = page.Panel(index);
    int width = 0;
    if (panel.customSize && panel.customSize->first > 0) {
        width = panel.customSize->first;
    } else {
        // Two items 50 wide give 20 + 56 + 56 = 132.
        width = 20;
        for (const ModuleItem& item : ModuleItemSizes(panel, page.width))
            width += item.width + 6;
    }
    // The page limit is applied last, so on a page narrower than 120 the page width wins over the
    // minimum.
    return std::min(std::max(width, 120), page.width);
}

std::vector<ModuleRow> CustomisedModuleRows(const SectionPage& page)
{
    std::vector<ModuleRow> rows;
    int used = 0;
    for (int index : page.members) {
        const int width = CustomisedModuleWidth(page, index);
        // With a page of 600, a gap of 10 and widths 300, 280 and 120, the second module fits
        // (590) and the third would reach 720, so it starts a new row.
        if (rows.empty() || (used > 0 && used + page.gap + width > page.width)) {
            rows.emplace_back();
            used = 0;
        }
        rows.back().push_back(index);
        used += width + (used > 0 ? page.gap : 0);
    }
    return rows;
}

std::vector<ModuleRow> SubtractiveModuleRows(const SectionPage& page)
{
    std::vector<ModuleRow> rows;
    const std::vector<int> osc = FindPanelsByTitle(page, {"Oscillator 1", "Oscillator 2", "Waveform mix", "Amp envelope"});
    // From 800 on, the oscillator template sets the widths by proportion, so preferred widths are
    // not consulted here. The same limit stands in ArrangeSpecialRow and the two must agree.
    if (osc.size() == 4 && page.width >= 800) {
        rows.push_back(osc);
    } else if (PreferredWidthWithGaps(page, osc) > page.width) {
        // Too wide for one row, the group is cut between the oscillators and the other two, so
        // each pair stays together if it fits.
        AddRowsThatFit(page, rows, FindPanelsByTitle(page, {"Oscillator 1", "Oscillator 2"}));
        AddRowsThatFit(page, rows, FindPanelsByTitle(page, {"Waveform mix", "Amp envelope"}));
    } else {
        AddRowsThatFit(page, rows, osc);
    }
    // This has to run before the rest is collected, since the rest is whatever no row holds yet.
    LowerModuleRows(page, rows);

    std::vector<int> rest;
    for (int index : page.members)
        if (std::none_of(rows.begin(), rows.end(), [index](const ModuleRow& row) { return Holds(row, index); }))
            rest.push_back(index);
    for (ModuleRow& row : DefaultModuleRows(page, rest))
        rows.push_back(std::move(row));
    return rows;
}

// Orders the result by number, not by member order. A missing number is skipped and a repeated
// title adds each of its members, so callers check the size before relying on positions.
std::vector<int> MembersTitled(const SectionPage& page, const char* prefix)
{
    std::vector<int> found;
    for (int n = 1; n <= 4; ++n) {
        const std::string title = prefix + std::to_string(n);
        for (int index : page.members)
            if (page.Title(index) == title)
                found.push_back(index);
    }
    return found;
}

// Consecutive runs of step modules of a list, one row each.
void AddRowsOf(std::vector<ModuleRow>& rows, const std::vector<int>& list, std::size_t step)
{
    // The step must not be zero or the loop would not advance. The last row takes the remainder:
    // five modules with step 2 give 2, 2 and 1.
    for (std::size_t i = 0; i < list.size(); i += step)
        rows.emplace_back(list.begin() + static_cast<std::ptrdiff_t>(i),
                          list.begin() + static_cast<std::ptrdiff_t>(std::min(i + step, list.size())));
}

void FmModuleRows(const SectionPage& page, std::vector<ModuleRow>& rows)
{
    const int W = page.width;
    const std::vector<int> operators = MembersTitled(page, "Operator ");
    const std::vector<int> modulations = MembersTitled(page, "Modulation into operator ");
    const std::vector<int> amp = FindPanelsByTitle(page, {"Amp envelope"});
    const std::vector<int> routing = FindPanelsByTitle(page, {"Operator routing"});

    // Operators count as envelope operators when all four are envelope modules with four items
    // each; otherwise the only special layout left is the pairing with modulation modules below.
    const bool envelopeOperators =
        operators.size() == 4 && std::all_of(operators.begin(), operators.end(), [&](int index) {
            return page.Panel(index).kind == kEnvelopeModule && ModuleItemSizes(page.Panel(index), W).size() == 4;
        });
    if (envelopeOperators) {
        if (!page.sourceRack && !amp.empty()) {
            const std::vector<int> rest = FindPanelsByTitle(
                page, {"Character", "Vibrato", "Level and sends", "Layer weight", "Amp envelope", "Filter", "Filter envelope"});
            // If one of the seven titles is missing, control falls through to the row with the
            // operator routing.
            if (rest.size() == 7) {
                std::vector<ModuleRow> front;
                // The wide row holds eleven modules, the operators first and then the seven in the
                // order of the list above, which is the order PlaceFmGrandRow indexes.
                if (W >= 1000) {
                    ModuleRow all = operators;
                    all.insert(all.end(), rest.begin(), rest.end());
                    front.push_back(std::move(all));
                } else {
                    AddRowsOf(front, operators, 2);
                    // Narrower pages get the operators in pairs, then the first four of the list,
                    // then the envelope and filter modules.
                    AddRowsThatFit(page, front, {rest.begin(), rest.begin() + 4});
                    AddRowsThatFit(page, front, {rest.begin() + 4, rest.end()});
                }
                PutRowsInFront(rows, std::move(front));
                return;
            }
        }
        if (!amp.empty() && !routing.empty() && page.Panel(amp.front()).kind == kEnvelopeModule) {
            std::vector<ModuleRow> front;
            if (W >= 1050) {
                ModuleRow row = operators;
                row.push_back(amp.front());
                row.push_back(routing.front());
                front.push_back(std::move(row));
            } else {
                AddRowsOf(front, operators, W >= 570 ? 2 : 1);
                AddRowsThatFit(page, front, {amp.front(), routing.front()});
            }
            // The lower rows are added to the front list, so PutRowsInFront also takes their
            // modules out of the default rows.
            LowerModuleRows(page, front);
            PutRowsInFront(rows, std::move(front));
            return;
        }
    }

    if (operators.size() == 4 && modulations.size() == 4) {
        const std::size_t step = W >= 1120 ? 4 : W >= 570 ? 2 : 1;
        std::vector<ModuleRow> front;
        // Operators and their modulations alternate: with step 2 the rows are operators 1 and 2,
        // modulations 1 and 2, operators 3 and 4, modulations 3 and 4. Steps 4, 2 and 1 all divide
        // four, so i + step stays within the lists.
        for (std::size_t i = 0; i < 4; i += step) {
            front.emplace_back(operators.begin() + static_cast<std::ptrdiff_t>(i),
                               operators.begin() + static_cast<std::ptrdiff_t>(i + step));
            front.emplace_back(modulations.begin() + static_cast<std::ptrdiff_t>(i),
                               modulations.begin() + static_cast<std::ptrdiff_t>(i + step));
        }
        PutRowsInFront(rows, std::move(front));
    }
}

void AdditiveModuleRows(const SectionPage& page, std::vector<ModuleRow>& rows)
{
    const std::vector<int> first = FindPanelsByTitle(page, {"Harmonics", "Amp envelope", "Vibrato", "Layer weight"});
    const std::vector<int> second = FindPanelsByTitle(page, {"Filter", "Filter envelope", "Character"});
    // Without the full set, or with other module kinds, the default rows stay as they are.
    if (first.size() != 4 || second.size() != 3)
        return;
    const auto kind = [&](int index) { return page.Panel(index).kind; };
    if (kind(first[0]) != kAdditiveSpectrumModule || kind(first[1]) != kEnvelopeModule
        || kind(second[0]) != kFilterModule || kind(second[1]) != kEnvelopeModule)
        return;
    // Joining the lists yields the seven titles in the exact order that the additive template
    // tests.
    ModuleRow row = first;
    row.insert(row.end(), second.begin(), second.end());
    PutRowsInFront(rows, {std::move(row)});
}

} // namespace

// The numbers are only compared and looked up in RowCapacity. An unknown title falls into class 0
// and so comes first, beside "Waveform mix".
int PanelTitleClass(const std::string& title)
{
    if (title == "Waveform mix")
        return 0;
    if (TitleBeginsWith(title, "Operator "))
        return 2;
    if (TitleBeginsWith(title, "Modulation into operator "))
        return 3;
    if (title == "Reverb")
        return 8;
    if (IsOneOf(title, {"Amp envelope", "Shared amp envelope", "Filter", "Filter envelope", "Shared filter"}))
        return 4;
    if (IsOneOf(title, {"Vibrato", "Character", "Layer weight", "Analog drift", "Unison", "Macros",
                        "Velocity response", "Output character"}))
        return 6;
    if (IsOneOf(title, {"Level and sends", "Output"}))
        return 7;
    if (IsOneOf(title, {"Chorus", "Delay"}))
        return 8;
    return 0;
}

// The order of the titles becomes the order in the row. A title without a member leaves no hole,
// so later modules move up and callers must check the size before indexing.
std::vector<int> FindPanelsByTitle(const SectionPage& page, std::initializer_list<std::string_view> titles)
{
    std::vector<int> found;
    for (std::string_view title : titles)
        for (int index : page.members)
            if (page.Title(index) == title)
                found.push_back(index);
    return found;
}

// The indices must not be one of the rows themselves, since they are read while the rows shrink.
void RemovePanelsFromRows(std::vector<ModuleRow>& rows, const std::vector<int>& indices)
{
    for (ModuleRow& row : rows)
        std::erase_if(row, [&](int index) { return Holds(indices, index); });
    std::erase_if(rows, [](const ModuleRow& row) { return row.empty(); });
}

std::vector<ModuleRow> DefaultModuleRows(const SectionPage& page, const std::vector<int>& indices)
{
    struct Entry {
        int index;
        int titleClass;
        int preferred;
    };
    std::vector<Entry> entries;
    for (int index : indices)
        entries.push_back({index, PanelTitleClass(page.Title(index)), PreferredModuleWidth(page, index)});
    // The sort must be stable so that modules of one class keep the order in which they were
    // given.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.titleClass < b.titleClass; });

    std::vector<ModuleRow> rows;
    std::size_t next = 0;
    while (next < entries.size()) {
        std::size_t runEnd = next;
        while (runEnd < entries.size() && entries[runEnd].titleClass == entries[next].titleClass)
            ++runEnd;
        const int capacity = RowCapacity(entries[next].titleClass, page.width);
        while (next < runEnd) {
            const int d = static_cast<int>(runEnd - next);
            const int rowsNeeded = (d + capacity - 1) / capacity;
            // Spreads the run evenly instead of filling the first row: five modules at capacity 4
            // need two rows, so n is 3 and the rows hold 3 and 2, not 4 and 1.
            int n = std::min(capacity, (d + rowsNeeded - 1) / rowsNeeded);
            const auto widthOf = [&](int count) {
                int sum = page.gap * (count - 1);
                for (int k = 0; k < count; ++k)
                    sum += entries[next + static_cast<std::size_t>(k)].preferred;
                return sum;
            };
            // Stops at one module, so a module wider than the page still gets a row and the outer
            // loop advances.
            while (n > 1 && widthOf(n) > page.width)
                --n;
            // For example, when four modules remain and three fit, the rows become 2 and 2.
            if (n > 2 && d == n + 1)
                --n; // never leave one module alone in the run's last row
            ModuleRow row;
            for (int k = 0; k < n; ++k)
                row.push_back(entries[next++].index);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

void AddRowsThatFit(const SectionPage& page, std::vector<ModuleRow>& rows, const std::vector<int>& list)
{
    if (list.empty())
        return;
    // A single module takes a row even when it is wider than the page.
    if (list.size() == 1 || PreferredWidthWithGaps(page, list) <= page.width) {
        rows.push_back(list);
        return;
    }
    ModuleRow current;
    int used = 0;
    for (int index : list) {
        // Limited to the page width, an oversized module counts as exactly one full row.
        const int w = std::min(PreferredModuleWidth(page, index), page.width);
        if (!current.empty() && used + w + page.gap > page.width) {
            rows.push_back(std::move(current));
            current.clear();
            used = 0;
        }
        used += w + (current.empty() ? 0 : page.gap);
        current.push_back(index);
    }
    // The list is not empty here and each pass ends by adding a module, so this last row holds at
    // least one.
    rows.push_back(std::move(current));
}

void LowerModuleRows(const SectionPage& page, std::vector<ModuleRow>& rows)
{
    const std::vector<int> all =
        FindPanelsByTitle(page, {"Filter", "Filter envelope", "Vibrato", "Character", "Layer weight", "Level and sends"});
    // One of the six titles may be missing. If it is one of the first two, the list shifts, and
    // the kind tests check that a filter and an envelope still lead the row.
    if (all.size() >= 5 && page.width >= 1050 && page.Panel(all[0]).kind == kFilterModule
        && page.Panel(all[1]).kind == kEnvelopeModule) {
        rows.push_back(all);
        return;
    }
    const std::vector<int> character = FindPanelsByTitle(page, {"Vibrato", "Character", "Layer weight", "Level and sends"});
    const std::vector<int> filter = FindPanelsByTitle(page, {"Filter", "Filter envelope"});
    const auto addCharacter = [&] {
        // Three modules share a row from 600 on whatever their preferred widths.
        if (character.size() >= 3 && page.width >= 600)
            rows.push_back(character);
        else
            AddRowsThatFit(page, rows, character);
    };
    // Subtractive pages put the character modules above the filter, the other pages below it.
    if (page.IsSubtractive()) {
        addCharacter();
        AddRowsThatFit(page, rows, filter);
    } else {
        AddRowsThatFit(page, rows, filter);
        addCharacter();
    }
}

std::vector<ModuleRow> BuildModuleRows(const SectionPage& page)
{
    // Tested before the architecture, so the user's sizes take precedence over the special rows.
    if (page.customised)
        return CustomisedModuleRows(page);
    if (page.IsSubtractive())
        return SubtractiveModuleRows(page);

    // These rows already hold all members, so a branch below that finds no match still leaves a
    // complete result.
    std::vector<ModuleRow> rows = DefaultModuleRows(page, page.members);
    if (page.IsFm()) {
        FmModuleRows(page, rows);
    } else if (page.Is("ADDITIVE") && page.width >= 830) {
        AdditiveModuleRows(page, rows);
    } else if (page.Is("WAVETABLE") && page.width >= 760) {
        const std::vector<int> found = FindPanelsByTitle(
            page, {"Wavetable", "Character", "Amp envelope", "Filter", "Filter envelope", "Level and sends"});
        // All six are needed, because PlaceWavetableRow reads positions 0 to 5.
        if (found.size() == 6)
            PutRowsInFront(rows, {found});
    } else if (page.Is("WHOLE SOUND") && page.width >= 520) {
        const std::vector<int> found = FindPanelsByTitle(page, {"Output character", "Velocity response", "Output"});
        if (found.size() == 3 && page.Panel(found[0]).kind == kCharacterModule) {
            // Unlike the other groups, this one is moved to the end of the section.
            RemovePanelsFromRows(rows, found);
            rows.push_back(found);
        }
    }
    return rows;
}

} // namespace kestrune::desktop

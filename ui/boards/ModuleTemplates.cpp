/*
 * Lays out recognised rows by fixed proportions and heights. ArrangeSpecialRow tests architecture,
 * row length and leading titles, hands the row to one placing function and returns the matching
 * height, or none when nothing matched. The placing functions address modules by position, so they
 * depend on the order in which ModuleRows.cpp builds the rows. They compute in row coordinates and
 * pass the row offset along through RowPlacer. Widths are integer shares, and the last part of a
 * split takes what is left, so rounding does not open a gap at the right edge.
 */
#include "ui/boards/ModuleRowPlacement.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace kestrune::desktop {
namespace {

// The row has exactly (or, when atLeast, at least) count modules and begins with these titles.
bool RowMatches(const SectionPage& page, const ModuleRow& row, std::size_t count, bool atLeast,
                std::initializer_list<std::string_view> titles)
{
    // The length test comes first and keeps the title loop in range, provided that no more titles
    // than count are passed.
    if (atLeast ? row.size() < count : row.size() != count)
        return false;
    std::size_t i = 0;
    for (std::string_view title : titles)
        if (page.Title(row[i++]) != title)
            return false;
    return true;
}

// Holds references to the context and the row, so it must not outlive the call that made it.
struct RowPlacer {
    const PlacementContext& context;
    const ModuleRow& row;
    int rowOffset;

    void Module(std::size_t k, int x, int y, int w, int h, int maxColumns) const
    {
        PlaceModule(context, row[k], x, y, w, h, maxColumns, rowOffset);
    }
    void Operator(std::size_t k, int x, int y, int w, int h) const
    {
        StorePlacement(context, row[k], OperatorModuleLayout(w, h), x, y, rowOffset);
    }
};

// The wavetable with character and sends below it, the envelopes and the filter to its right.
void PlaceWavetableRow(const RowPlacer& place, int W, int g)
{
    // With W 1000 and g 10, d is 633, e is 311 and R is 357; the sends module gets 633 - 10 - 311
    // = 312. Vertical gaps are fixed at 12, and both columns end at 600.
    const int d = (W - g) * 64 / 100;
    const int e = (d - g) / 2;
    const int xr = d + g;
    const int R = W - xr;
    place.Module(0, 0, 0, d, 440, 1);
    place.Module(1, 0, 452, e, 148, 3);
    place.Module(5, e + g, 452, d - g - e, 148, 3);
    place.Module(2, xr, 0, R, 200, 1);
    place.Module(3, xr, 212, R, 176, 1);
    place.Module(4, xr, 400, R, 200, 1);
}

// Operators 1 to 4, "Character", "Vibrato", "Level and sends", "Layer weight", "Amp envelope",
// "Filter", "Filter envelope": a two-by-two operator block, a middle column and a right column.
void PlaceFmGrandRow(const RowPlacer& place, int W, int g)
{
    // With W 1020 and g 10, the 1000 left after two gaps split into 480 for the operators, 260 for
    // the middle and 260 for the right column, which starts at 760.
    const int c0 = W - 2 * g;
    const int E = c0 * 48 / 100;
    const int D = c0 * 26 / 100;
    const int C = c0 - D - E;
    const int f = (E - g) / 2;
    for (int i = 0; i < 4; ++i) {
        const bool even = i % 2 == 0;
        place.Operator(static_cast<std::size_t>(i), even ? 0 : f + g, (i / 2) * (300 + g), even ? f : E - g - f, 300);
    }
    const int xm = E + g;
    const int xr = xm + C + g;
    const int hc = (C - g) / 2;
    const int o = (C - g) * 60 / 100;
    place.Module(4, xm, 0, hc, 182, 1);
    place.Module(5, xm + hc + g, 0, C - g - hc, 182, 1);
    // The heights 182 and 118 - g with the gap between them add up to 300, level with the upper
    // operators.
    place.Module(6, xm, 182 + g, o, 118 - g, 3);
    place.Module(7, xm + o + g, 182 + g, C - g - o, 118 - g, 1);
    place.Module(8, xr, 0, D, 300, 1);
    place.Module(9, xm, 300 + g, C, 300, 1);
    place.Module(10, xr, 300 + g, D, 300, 1);
}

// The four operators side by side, the amp envelope over the operator routing at the right.
void PlaceFmOperatorRow(const RowPlacer& place, int W, int g)
{
    const int b = W - 4 * g;
    const int R = std::clamp(b * 23 / 100, 208, 310);
    const int B = b - R;
    // Widths are differences of running shares, so they add up to exactly B. With W 1140 and g 10,
    // B is 847 and the operators are 211, 212, 212 and 212 wide.
    for (int i = 0; i < 4; ++i)
        place.Operator(static_cast<std::size_t>(i), i * g + (i * B) / 4, 0, ((i + 1) * B) / 4 - (i * B) / 4, 260);
    place.Module(4, W - R, 0, R, 124, 1);
    place.Module(5, W - R, 124 + g, R, 136 - g, 1);
}

// Both oscillators stacked, then the waveform mix and the amp envelope.
void PlaceOscillatorRow(const RowPlacer& place, int W, int g)
{
    // With W 1020 and g 10 the columns are 380, 370 and 250 wide, and the stacked oscillators are
    // 125 high each.
    const int c = W - 2 * g;
    const int e = c * 38 / 100;
    const int f = c * 37 / 100;
    const int hh = (260 - g) / 2;
    place.Module(0, 0, 0, e, hh, 4);
    place.Module(1, 0, g + hh, e, hh, 4);
    place.Module(2, e + g, 0, f, 260, 1);
    place.Module(3, e + f + 2 * g, 0, c - e - f, 260, 1);
}

// The character group (vibrato, character, layer weight over level and sends), with the filter
// and its envelope when the row starts with them.
void PlaceFilterRow(const RowPlacer& place, const SectionPage& page, int W, int g, bool withFilter)
{
    int e = 0, m = 0, k = 0, x0 = 0;
    // Position of the first character module, after the filter pair if there is one.
    const std::size_t c = withFilter ? 2 : 0;
    if (withFilter) {
        e = std::clamp(W * 19 / 100, 170, 230);
        m = std::max(W * 115 / 1000, 112);
        k = std::max(W * 13 / 100, 120);
        // Five columns and four gaps fill W; F is what remains for the filter and its envelope
        // together.
        const int F = W - 4 * g - m - e - k;
        if (page.IsSubtractive()) {
            // The filter envelope lines up under the oscillator row's amp envelope.
            const int cc = W - 2 * g;
            // With W 1100 and g 10, F is 582, u is 508 and v is 311, so the filter envelope starts
            // at 829 and is 271 wide. The shares 38 and 37 repeat those of PlaceOscillatorRow and
            // must change with them.
            const int u = m + k + e + 3 * g;
            const int v = cc * 38 / 100 + cc * 37 / 100 + F - cc;
            place.Module(0, u, 0, v, 228, 1);
            place.Module(1, u + v + g, 0, F - v, 228, 1);
        } else {
            place.Module(0, 0, 0, F / 2, 228, 1);
            place.Module(1, F / 2 + g, 0, F - F / 2, 228, 1);
            // Here the filter pair stands at the left and the character group starts after it.
            x0 = F + 2 * g;
        }
    } else {
        const int cc = W - 2 * g;
        e = cc / 3;
        m = (cc - e) / 2;
        k = cc - e - m;
    }
    const int hh = (228 - g) / 2;
    place.Module(c, x0, 0, m, 228, 1);
    place.Module(c + 1, x0 + m + g, 0, k, 228, 1);
    place.Module(c + 2, x0 + m + k + 2 * g, 0, e, hh, 1);
    // The fourth character module is optional. The callers' minimum lengths of 5 and 3 cover only
    // the three placed above.
    if (place.row.size() > c + 3)
        place.Module(c + 3, x0 + m + k + 2 * g, hh + g, e, hh, 2);
}

void PlaceAdditiveRow(const RowPlacer& place, int W, int g)
{
    // Vertical positions are constants that do not follow g. The harmonics reach 499, which sets
    // the row height, while the middle column ends at 492 and the right one at 490.
    const int c = W - 2 * g;
    const int e = c * 44 / 100;
    const int f = c * 24 / 100;
    const int xm = e + g;
    const int xr = e + f + 2 * g;
    const int R = W - xr;
    const int q = (f - g) * 58 / 100;
    place.Module(0, 0, 0, e, 499, 1);
    place.Module(1, xr, 0, R, 246, 1);
    place.Module(2, xm, 0, f, 124, 2);
    place.Module(4, xm, 133, f, 228, 1);
    place.Module(5, xr, 251, R, 239, 1);
    place.Module(6, xm, 371, q, 121, 2);
    place.Module(3, xm + q + g, 371, f - g - q, 121, 1);
}

// The output character on the left half, velocity response over the output on the right.
void PlaceWholeSoundRow(const RowPlacer& place, const SectionPage& page, int W, int g)
{
    const int half = (W - g) / 2;
    // The second right-hand module starts at 132 + g, which leaves it 132 of the row height g +
    // 264.
    const int positions[3][2] = {{0, 0}, {half + g, 0}, {half + g, 132 + g}};
    for (std::size_t k = 0; k < 3; ++k) {
        const int w = k == 0 ? half : W - g - half;
        const std::vector<ModuleItem> items = ModuleItemSizes(page.Panel(place.row[k]), w);
        const int n = static_cast<int>(items.size());
        FlowBox box;
        box.width = w;
        // Items that are not visual share the width equally: at w 305 with two items each gets
        // (305 - 12 - 14) / 2 = 139. With no items the loop is skipped, so n is not used as a
        // divisor.
        for (const ModuleItem& item : items)
            box.items.emplace_back(item.visual ? w - 20 : (w - 6 * n - 14) / n, item.visual ? g + 222 : 90);
        StorePlacement(place.context, place.row[k], LayoutBoardRows(w, {box}, 32, 58, 90).boxes.front(),
                       positions[k][0], positions[k][1], place.rowOffset);
    }
}

} // namespace

std::optional<int> ArrangeSpecialRow(const PlacementContext& context, const ModuleRow& row, int rowOffset)
{
    const SectionPage& page = context.page;
    // Fixed proportions would override the sizes the user has set.
    if (page.customised)
        return std::nullopt;
    const int W = page.width;
    const int g = page.gap;
    const RowPlacer place{context, row, rowOffset};
    const bool classicOrFm = page.IsSubtractive() || page.IsFm();

    if (page.Is("WAVETABLE")
        && RowMatches(page, row, 6, false, {"Wavetable", "Character", "Amp envelope", "Filter", "Filter envelope"})) {
        PlaceWavetableRow(place, W, g);
        return 600;
    }
    if (page.IsFm() && !page.sourceRack
        && RowMatches(page, row, 11, false, {"Operator 1", "Operator 2", "Operator 3", "Operator 4", "Character"})) {
        PlaceFmGrandRow(place, W, g);
        return 600 + g;
    }
    if (page.IsFm()
        && RowMatches(page, row, 6, false,
                      {"Operator 1", "Operator 2", "Operator 3", "Operator 4", "Amp envelope", "Operator routing"})) {
        PlaceFmOperatorRow(place, W, g);
        return 260;
    }
    if (classicOrFm && W >= 800
        && RowMatches(page, row, 4, false, {"Oscillator 1", "Oscillator 2", "Waveform mix", "Amp envelope"})) {
        PlaceOscillatorRow(place, W, g);
        return 260;
    }
    // Accepts five modules as well as six, since LowerModuleRows builds this row with one title
    // missing too.
    if (classicOrFm && RowMatches(page, row, 5, true, {"Filter", "Filter envelope"})) {
        PlaceFilterRow(place, page, W, g, true);
        return 228;
    }
    if (classicOrFm && RowMatches(page, row, 3, true, {"Vibrato", "Character"})) {
        PlaceFilterRow(place, page, W, g, false);
        return 228;
    }
    if (page.Is("ADDITIVE") && W >= 830
        && RowMatches(page, row, 7, false,
                      {"Harmonics", "Amp envelope", "Vibrato", "Layer weight", "Filter", "Filter envelope", "Character"})) {
        PlaceAdditiveRow(place, W, g);
        return 499;
    }
    if (page.Is("WHOLE SOUND") && RowMatches(page, row, 3, false, {"Output character", "Velocity response", "Output"})) {
        PlaceWholeSoundRow(place, page, W, g);
        return g + 264;
    }
    // Nothing has been stored at this point, so the row can still be placed in another way.
    return std::nullopt;
}

} // namespace kestrune::desktop

/*
 * Turns the platform's per-display mode lists into the setup dialog's resolution entries, a
 * preselected entry and a preselected aspect. UsableModes filters and merges one display's modes,
 * EnumerateDisplayModes joins the displays in order and chooses the selection, and
 * AspectIndexForDesktop maps the last listed display's desktop shape to an aspect entry.
 */
#include "app/display_modes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

static bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
    // The four-iterator std::equal returns false when the lengths differ, so only whole names
    // match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// The display's modes of at least 800 x 600, one per resolution, by width
// then height.
static std::vector<Resolution> UsableModes(const std::vector<Platform::DisplayModeInfo>& modes) {
    std::vector<Resolution> usable;
    for (const Platform::DisplayModeInfo& m : modes) {
        if (m.width < 800 || m.height < 600) continue;
        // A resolution already listed at another refresh rate is skipped, so each one appears
        // once.
        bool listed = std::any_of(usable.begin(), usable.end(),
                                  [&](const Resolution& r) { return r.width == m.width && r.height == m.height; });
        if (!listed) usable.push_back({m.width, m.height});
    }
    std::sort(usable.begin(), usable.end(), [](const Resolution& a, const Resolution& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    });
    return usable;
}

int AspectIndexForDesktop(int width, int height) {
    if (width <= 0 || height <= 0) return 0;
    // Nearest by the ratio of the ratios, so that a shape as much wider than
    // one entry as narrower than the next lies half way between them.
    const double shapes[] = {4.0 / 3.0, 16.0 / 9.0, 16.0 / 10.0};  // in the entries' order
    const double ratio = static_cast<double>(width) / static_cast<double>(height);
    int nearest = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(std::log(ratio / shapes[i])) < std::fabs(std::log(ratio / shapes[nearest]))) nearest = i;
    return nearest;
}

DisplayModeList EnumerateDisplayModes(const std::vector<Platform::DisplayInfo>& displays) {
    DisplayModeList list;
    const Platform::DisplayInfo* first = nullptr;
    const Platform::DisplayInfo* last = nullptr;
    int listedDisplays = 0;
    for (const Platform::DisplayInfo& display : displays) {
        std::vector<Resolution> modes = UsableModes(display.modes);
        if (modes.empty()) continue;
        // This is checked only while exactly one display is listed, so `first` is set and only the
        // second listed display is compared with the first.
        if (listedDisplays == 1 && SameNameIgnoringCase(display.name, first->name)) break;
        if (!first) first = &display;
        last = &display;
        ++listedDisplays;
        for (const Resolution& r : modes) {
            if (r.width == display.desktopWidth && r.height == display.desktopHeight)
                list.selected = static_cast<int>(list.resolutions.size());
            list.resolutions.push_back(r);
        }
    }
    if (list.selected < 0 && !list.resolutions.empty()) list.selected = 0;
    // With no listed display, `last` stays null and aspectIndex keeps its default.
    if (last) list.aspectIndex = AspectIndexForDesktop(last->desktopWidth, last->desktopHeight);
    return list;
}

DisplayModeList EnumerateDisplayModes() { return EnumerateDisplayModes(Platform::QueryDisplays()); }

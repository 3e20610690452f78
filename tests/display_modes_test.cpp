/*
 * Checks how EnumerateDisplayModes turns the displays it is given into one list of resolutions,
 * with the entry to preselect and an aspect index, and how AspectIndexForDesktop picks that index
 * from a desktop size. The list is compared flattened to text, so its order and its duplicates are
 * checked as well as its members.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display_modes.h"

namespace {

using Platform::DisplayInfo;

// Joins the entries as "WxH" with single spaces, so an empty list gives an empty string.
std::string Names(const DisplayModeList& list) {
    std::string s;
    for (const Resolution& r : list.resolutions)
        s += (s.empty() ? "" : " ") + std::to_string(r.width) + "x" + std::to_string(r.height);
    return s;
}

// A monitor as SDL lists it: largest modes first, each at several refresh rates.
DisplayInfo Monitor(const char* name, int desktopWidth, int desktopHeight) {
    DisplayInfo d;
    d.name = name;
    d.desktopWidth = desktopWidth;
    d.desktopHeight = desktopHeight;
    // The two rates of 1920 x 1080 and of 1280 x 1024 must merge into one entry each, and 1024 x
    // 576, 800 x 480 and 640 x 480 must be dropped, leaving the four sizes the cases expect.
    d.modes = {{1920, 1080, 60}, {1920, 1080, 50}, {1280, 1024, 75}, {1280, 1024, 60}, {1024, 768, 60},
               {1024, 576, 60},  {800, 600, 60},   {800, 480, 60},   {640, 480, 60}};
    return d;
}

}  // namespace

TEST(EnumerateDisplayModes, RulesOverFakeDisplays) {
    // Every mode of tiny is among the dropped ones, so it has nothing usable; unsorted lists 1280
    // x 720 twice and out of order.
    DisplayInfo tiny{"Tiny", 640, 480, {{640, 480, 60}, {800, 480, 60}, {1024, 576, 60}}};
    DisplayInfo unsorted{"Other", 1280, 720, {{1280, 720, 60}, {1024, 768, 60}, {1280, 720, 30}, {1024, 600, 60}}};
    struct Case {
        const char* what;
        std::vector<DisplayInfo> displays;
        const char* list;
        int selected, aspect;
    };
    // selected indexes the flattened list and is -1 when it is empty; aspect is 0 for 4:3, 1 for
    // 16:9 and 2 for 16:10, as the second test's exact shapes show.
    const Case cases[] = {
        {"too small dropped, refresh rates merged, sorted; desktop preselected",
         {Monitor("Dell", 1920, 1080)},
         "800x600 1024x768 1280x1024 1920x1080",
         3,
         1},
        {"desktop not listed: the first entry",
         {Monitor("Dell", 1280, 800)},
         "800x600 1024x768 1280x1024 1920x1080",
         0,
         2},
        {"a second head named like the first ends the list",
         {Monitor("DELL U2412M", 1920, 1080), Monitor("dell u2412m", 1280, 1024), unsorted},
         "800x600 1024x768 1280x1024 1920x1080",
         3,
         1},
        {"different displays one after the other; the last desktop match wins, the aspect is the last display's",
         {Monitor("Dell", 1920, 1080), Monitor("Acer", 1920, 1080)},
         "800x600 1024x768 1280x1024 1920x1080 800x600 1024x768 1280x1024 1920x1080",
         7,
         1},
        {"each display sorted on its own",
         {Monitor("Dell", 1280, 1024), unsorted},
         "800x600 1024x768 1280x1024 1920x1080 1024x600 1024x768 1280x720",
         6,
         1},
        {"a display without a usable mode is skipped and does not count as the first",
         {tiny, Monitor("Dell", 1366, 768), Monitor("DELL", 1920, 1080)},
         "800x600 1024x768 1280x1024 1920x1080",
         0,
         1},
        {"nothing usable: empty, nothing selected, 16:9", {tiny}, "", -1, 1},
        {"no display at all", {}, "", -1, 1},
    };
    for (const Case& c : cases) {
        DisplayModeList list = EnumerateDisplayModes(c.displays);
        EXPECT_EQ(Names(list), c.list) << c.what;
        EXPECT_EQ(list.selected, c.selected) << c.what;
        EXPECT_EQ(list.aspectIndex, c.aspect) << c.what;
    }
}

// The nearest of 4:3, 16:9 and 16:10: the exact shapes as they are, and the
// panels whose pixels only come close (1366 x 768 is sold as 16:9).
TEST(EnumerateDisplayModes, AspectIsTheShapeNearestTheDesktops) {
    struct Case {
        int width, height, aspect;
    };
    // Worked: 1500 x 1000 is 1.5, 0.1 from 16:10's 1.6 and 0.17 from 4:3's 1.33, so 2; 1440 x 1024
    // is 1.41, nearer 4:3; 2560 x 1080 fits none but lies nearest 16:9. A zero width or height
    // gives 0.
    const Case cases[] = {
        {1680, 1050, 2}, {1280, 800, 2},  {1920, 1080, 1}, {2560, 1440, 1}, {1366, 768, 1},
        {1360, 768, 1},  {1280, 1024, 0}, {1024, 768, 0},  {2560, 1080, 1}, {1400, 1050, 0},
        {1440, 1024, 0}, {1500, 1000, 2}, {1800, 1000, 1}, {1920, 0, 0},    {0, 1080, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AspectIndexForDesktop(c.width, c.height), c.aspect) << c.width << "x" << c.height;
}

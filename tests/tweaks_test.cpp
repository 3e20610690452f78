/*
 * Tests for the tweak table. LoadTweaks reads whitespace-separated name and value pairs into
 * stored entries, and RegisterTweak binds a float to a name, taking a stored value if there is
 * one. SaveTweaks writes the registered tweaks in registration order and then the unclaimed stored
 * ones as they were spelled, going through a .tmp file that is renamed. UpdateTweakEditor, driven
 * here one frame at a time, shows the table on F1 and moves or steps the selection. The fixture
 * gives every test an empty global table and a folder of its own.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/overlays.h"
#include "core/tweaks.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "tests/file_bytes.h"

namespace fs = std::filesystem;

namespace {

// A fresh table and a private folder for tweaks.txt in every test.
class Tweaks : public ::testing::Test {
protected:
    void SetUp() override {
        // Registered entries hold pointers to the test's local floats, so a table left over from
        // an earlier test would point at dead stack memory.
        TweakTable::Get() = TweakTable{};
        // The process id and the test name keep concurrent runs and separate tests from sharing a
        // file.
        dir = fs::temp_directory_path() / ("lumivane_tweaks_" + std::to_string(getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "tweaks.txt").string();
    }
    void TearDown() override {
        // The reset is repeated here because this test's locals, which the entries point to, go
        // out of scope after it.
        TweakTable::Get() = TweakTable{};
        fs::remove_all(dir);
    }

    // Binary mode keeps the bytes exact, since the tests compare the whole file text.
    void WriteFile(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string ReadFile() const { return ReadFileBytes(path); }

    fs::path dir;
    std::string path;
};

}  // namespace

TEST_F(Tweaks, ValuesComeFromTheFileAndGoBackInSixDecimals) {
    // "unclaimed" is never registered, so the save must carry it over untouched.
    WriteFile("s_fMetaLevel 120.5\nunclaimed 3\n");
    LoadTweaks(path.c_str());
    float metaLevel = 100.0f, voxLevel = 0.2f;
    RegisterTweak("s_fMetaLevel", &metaLevel, 0.01f, 0.0f, FLT_MAX, false);
    RegisterTweak("s_fVoxLevel", &voxLevel, 0.001f, 0.0f, FLT_MAX, false);
    EXPECT_EQ(metaLevel, 120.5f);
    EXPECT_EQ(voxLevel, 0.2f);  // not in the file: keeps its default

    ASSERT_EQ(SaveTweaks(path.c_str()), SaveResult::Saved);
    // Registration order, then what nobody registered in this run, as it was.
    EXPECT_EQ(ReadFile(), "s_fMetaLevel 120.500000\ns_fVoxLevel 0.200000\nunclaimed 3\n");
    // The save writes a temporary next to the file and renames it, so nothing of it may remain
    // afterwards.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(Tweaks, FirstOccurrenceAndFirstRegistrationWinAndNamesAreCaseSensitive) {
    // Line breaks carry no meaning here: the first line holds two pairs. "S_DISPLAYSTATS" does not
    // match "s_DisplayStats", so that value is never applied. The later "s_fMetaLevel 7" loses to
    // the first occurrence.
    WriteFile("s_fMetaLevel 120.5 S_DISPLAYSTATS 1\ns_fMetaLevel 7\n");
    LoadTweaks(path.c_str());
    float metaLevel = 100.0f, displayStats = 0.0f;
    RegisterTweak("s_fMetaLevel", &metaLevel, 0.01f, 0.0f, FLT_MAX, false);
    RegisterTweak("s_DisplayStats", &displayStats, 1.0f, 0.0f, 1.0f, false);
    EXPECT_EQ(metaLevel, 120.5f);
    EXPECT_EQ(displayStats, 0.0f);

    // A second owner of the same name changes nothing, not even its own value.
    float second = 42.0f;
    RegisterTweak("s_fMetaLevel", &second, 5.0f, 0.0f, 1.0f, true);
    EXPECT_EQ(second, 42.0f);
    // The duplicate registration was not added, and the first registration keeps its step of 0.01.
    ASSERT_EQ(TweakTable::Get().registered.size(), 2u);
    EXPECT_EQ(TweakTable::Get().registered[0].value, &metaLevel);
    EXPECT_EQ(TweakTable::Get().registered[0].step, 0.01f);
}

TEST_F(Tweaks, OversizedNamesAndGarbageNumbersAreReadSafely) {
    std::string longName(300, 'a');
    // "abc" is not a number: "first" is dropped and "abc" is read as the next
    // name; "1.5x" gives 1.5 and "x" is a name; nan, inf and numbers beyond
    // the float range are no values.
    WriteFile(longName + " 5\nok 1\nfirst abc 2.5\nhalf 1.5x 7\nnan nan inf inf big 1e400 tiny 1e-400 last");
    testing::internal::CaptureStderr();
    LoadTweaks(path.c_str());
    std::string err = testing::internal::GetCapturedStderr();
    struct Expected {
        std::string name;
        float value;
        const char* text;
    };
    // Traced: the 300-character name is stored as its first 255 characters. "big 1e400" overflows
    // and is dropped, while "tiny 1e-400" underflows to 0 and is kept together with its original
    // text.
    const Expected expected[] = {{longName.substr(0, 255), 5.0f, "5"},
                                 {"ok", 1.0f, "1"},
                                 {"abc", 2.5f, "2.5"},
                                 {"half", 1.5f, "1.5"},
                                 {"x", 7.0f, "7"},
                                 {"tiny", 0.0f, "1e-400"}};
    const std::vector<StoredTweak>& s = TweakTable::Get().stored;
    ASSERT_EQ(s.size(), std::size(expected));
    for (size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(std::string(s[i].name), expected[i].name) << i;
        EXPECT_EQ(s[i].value, expected[i].value) << i;
        // The text field keeps the file's own spelling, which is what a save writes back for
        // unclaimed names.
        EXPECT_EQ(s[i].text, expected[i].text) << i;
    }
    // One line for all that was dropped: first, nan, inf, big, last.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // The single report gives the number of dropped names and names the first one.
    EXPECT_NE(err.find("5 names"), std::string::npos) << err;
    EXPECT_NE(err.find("'first'"), std::string::npos) << err;

    // A registration name longer than its buffer matches as it is kept.
    std::string longer(300, 'b');
    float a = 0, b = 0;
    RegisterTweak(longer.c_str(), &a, 1, 0, 1, false);
    // Cut to the same 256 characters, the second name equals the first and is ignored as a
    // duplicate.
    RegisterTweak((longer + "c").c_str(), &b, 1, 0, 1, false);
    EXPECT_EQ(TweakTable::Get().registered.size(), 1u);
    EXPECT_EQ(std::string(TweakTable::Get().registered[0].name), longer.substr(0, 256));
}

TEST_F(Tweaks, MissingFileLeavesDefaults) {
    // A missing file leaves the stored list empty without failing.
    LoadTweaks(path.c_str());
    float v = 0.26f;
    RegisterTweak("s_fBallLevel", &v, 0.001f, 0.0f, FLT_MAX, false);
    EXPECT_EQ(v, 0.26f);
    EXPECT_TRUE(TweakTable::Get().stored.empty());
}

TEST_F(Tweaks, RunThatRegisteredNothingKeepsTheFile) {
    WriteFile("s_fMetaLevel 120.5\n");
    LoadTweaks(path.c_str());
    // With nothing registered there is nothing to rewrite, so "120.5" is not reformatted to six
    // decimals.
    EXPECT_EQ(SaveTweaks(path.c_str()), SaveResult::Unchanged);
    EXPECT_EQ(ReadFile(), "s_fMetaLevel 120.5\n");
}

TEST_F(Tweaks, SaveThatDiesBeforeTheRenameLeavesTheOldFile) {
    const std::string old = "s_fMetaLevel 120.5\ns_DisplayStats 1\n";
    WriteFile(old);
    // Sixty-four entries make the new contents far longer than the 16-byte limit set below.
    static float values[64];
    for (int i = 0; i < 64; ++i) RegisterTweak(("tweak_" + std::to_string(i)).c_str(), &values[i], 1, 0, 1, false);
    // The process is killed (SIGXFSZ) the moment its writes pass 16 bytes,
    // half way through the new contents.
    auto saveWithFileSizeLimit = [this] {
        // Soft and hard limits are both 16 bytes. A write past them raises SIGXFSZ, whose default
        // action kills the process. EXPECT_EXIT runs this in a child process, so neither the limit
        // nor the kill reaches the test process.
        rlimit limit{16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        SaveTweaks(path.c_str());
    };
    EXPECT_EXIT(saveWithFileSizeLimit(), ::testing::KilledBySignal(SIGXFSZ), "");
    // The killed save only wrote its temporary, so the file is unchanged.
    EXPECT_EQ(ReadFile(), old);

    // The next save goes through and clears the leftover.
    ASSERT_EQ(SaveTweaks(path.c_str()), SaveResult::Saved);
    // "tweak_0 0.000000\n" is 17 characters, and the 18th is the "t" of the next line. The values
    // are zero because the static array starts zeroed.
    EXPECT_EQ(ReadFile().substr(0, 18), "tweak_0 0.000000\nt");
    // The killed save's leftover temporary is gone after this save.
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(Tweaks, WhatNobodyRegisteredIsKeptAsTheFileSpelledIt) {
    // "120.5" and "0x1p3" must come back spelled exactly this way. The repeated "s_fMetaLevel 7"
    // is dropped because the first occurrence wins.
    WriteFile("s_fMetaLevel 120.5\ns_DisplayStats 1\ns_fMetaLevel 7\nhex 0x1p3\n");
    LoadTweaks(path.c_str());
    float displayStats = 0.0f, broken = INFINITY;
    RegisterTweak("s_DisplayStats", &displayStats, 1.0f, 0.0f, 1.0f, false);
    RegisterTweak("broken", &broken, 1.0f, 0.0f, 1.0f, false);  // would not be read back
    ASSERT_EQ(SaveTweaks(path.c_str()), SaveResult::Saved);
    // The registered tweak comes first in six decimals, then the unclaimed names in file order. No
    // "broken" line appears.
    EXPECT_EQ(ReadFile(), "s_DisplayStats 1.000000\ns_fMetaLevel 120.5\nhex 0x1p3\n");

    // The next run that gets as far as the scroller finds its value.
    TweakTable::Get() = TweakTable{};
    LoadTweaks(path.c_str());
    float metaLevel = 100.0f;
    RegisterTweak("s_fMetaLevel", &metaLevel, 0.01f, 0.0f, FLT_MAX, false);
    EXPECT_EQ(metaLevel, 120.5f);
}

TEST_F(Tweaks, ALinkKeepsItsTargetAndAFileKeepsItsPermissions) {
    fs::create_directories(dir / "real");
    std::ofstream(dir / "real" / "mine.txt") << "s_DisplayStats 0\n";
    // The tweaks path becomes a relative link, and the real file is readable and writable by its
    // owner only.
    fs::create_symlink("real/mine.txt", path);
    fs::permissions(dir / "real" / "mine.txt", fs::perms::owner_read | fs::perms::owner_write);
    LoadTweaks(path.c_str());
    float displayStats = 1.0f;
    RegisterTweak("s_DisplayStats", &displayStats, 1.0f, 0.0f, 1.0f, false);
    // Registration took 0 from the file, so the value is set again to make the save write
    // something new.
    displayStats = 1.0f;
    ASSERT_EQ(SaveTweaks(path.c_str()), SaveResult::Saved);
    // The save writes through the link: the link stays, its target gets the new text and keeps its
    // mode, and the temporary is made and removed next to the target.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(), "s_DisplayStats 1.000000\n");
    EXPECT_EQ(fs::status(dir / "real" / "mine.txt").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(dir / "real" / "mine.txt.tmp"));
}

TEST_F(Tweaks, AReadOnlyFileIsLeftAsItIs) {
    const std::string mine = "s_DisplayStats 0\nmy_own_line 3\n";
    WriteFile(mine);
    // Nobody may write the file, including its owner.
    fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    LoadTweaks(path.c_str());
    float displayStats = 0.0f;
    RegisterTweak("s_DisplayStats", &displayStats, 1.0f, 0.0f, 1.0f, false);
    displayStats = 1.0f;
    testing::internal::CaptureStderr();
    // A read-only file counts as Unchanged rather than Failed, and is reported on a single stderr
    // line that mentions "read-only".
    EXPECT_EQ(SaveTweaks(path.c_str()), SaveResult::Unchanged);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadFile(), mine);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_NE(err.find("read-only"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(Tweaks, AFileThatCannotBeReadOrWrittenIsNeverWrittenOverAndTheSaveFails) {
    struct Case {
        const char* name;
        std::function<std::string()> make;  // sets the case up; returns the path to use
        int lines;                          // on stderr: the load's and the save's
    };
    const Case cases[] = {
        {"a directory",
         [&] {
             fs::create_directory(path);
             return path;
         },
         2},
        {"a link to an endless device",
         [&] {
             fs::create_symlink("/dev/zero", path);
             return path;
         },
         2},
        {"a file too large to be a tuning file",
         [&] {
             // One byte over the limit, made of newlines only.
             WriteFile(std::string(kMaxTweakFileBytes + 1, '\n'));
             return path;
         },
         2},
        {"a folder that does not exist", [&] { return (dir / "missing" / "tweaks.txt").string(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts clean, because the previous case may have left a directory, link or
        // large file at the path.
        TweakTable::Get() = TweakTable{};
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string where = c.make();
        // is_regular_file follows the link to /dev/zero, which is no regular file, so the endless
        // device is never read here.
        std::string before = fs::is_regular_file(where) ? ReadFile() : "";
        testing::internal::CaptureStderr();
        LoadTweaks(where.c_str());
        float v = 0.5f;
        RegisterTweak("v", &v, 1.0f, 0.0f, 1.0f, false);
        // The load gave nothing, so the default stays.
        EXPECT_EQ(v, 0.5f);
        EXPECT_EQ(SaveTweaks(where.c_str()), SaveResult::Failed);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.lines) << err;
        EXPECT_NE(err.find("cannot save"), std::string::npos) << err;
        // Whatever stood at the path still holds what it held before.
        EXPECT_EQ(fs::is_regular_file(where) ? ReadFile() : "", before);
    }
}

namespace {

// Drives the editor one frame at a time with a private input state.
struct EditorKeys {
    InputState in;
    // The given keys are held this frame (all others up); then the frame ends.
    bool Frame(std::initializer_list<int> held = {}) {
        // All keys go up first, so only the listed ones count as held this frame.
        for (uint8_t& k : in.keys) k = 0;
        for (int key : held) in.keys[key] = 1;
        bool visible = UpdateTweakEditor(in);
        // Copying after the update lets the editor compare this frame with the previous one.
        // Copying before it would make every key look held already, so no press would register.
        std::copy(std::begin(in.keys), std::end(in.keys), in.previousKeys);
        return visible;
    }
};

}  // namespace

TEST_F(Tweaks, HiddenEditorIgnoresArrowsAndF1Toggles) {
    float v = 0.5f;
    RegisterTweak("v", &v, 0.1f, 0.0f, 1.0f, true);
    EditorKeys keys;
    // While hidden, the arrows change nothing.
    EXPECT_FALSE(keys.Frame({kKeyRight}));
    EXPECT_FALSE(keys.Frame({kKeyLeft}));
    EXPECT_EQ(v, 0.5f);
    EXPECT_TRUE(keys.Frame({kKeyF1}));
    EXPECT_TRUE(keys.Frame({kKeyF1}));  // still held: no second toggle
    EXPECT_TRUE(keys.Frame());
    // The previous frame released F1, so this press toggles the editor off.
    EXPECT_FALSE(keys.Frame({kKeyF1}));
}

TEST_F(Tweaks, UpAndDownWrapAround) {
    EditorKeys keys;
    // Opens the editor so the following keys reach the selection.
    keys.Frame({kKeyF1});
    // Nothing registered yet: the selection cannot leave the list.
    keys.Frame({kKeyUp});
    keys.Frame({kKeyDown});
    // Releases Down so the next Down counts as a new press.
    keys.Frame();
    keys.Frame({kKeyDown});
    EXPECT_EQ(TweakTable::Get().selection, 0);

    float a = 0, b = 0, c = 0;
    RegisterTweak("a", &a, 1, 0, 1, false);
    RegisterTweak("b", &b, 1, 0, 1, false);
    RegisterTweak("c", &c, 1, 0, 1, false);
    // Up from 0 wraps to the last of the three entries, index 2.
    keys.Frame({kKeyUp});
    EXPECT_EQ(TweakTable::Get().selection, 2);
    keys.Frame({kKeyUp});  // held: one step only
    EXPECT_EQ(TweakTable::Get().selection, 2);
    // Down is a new press and wraps from 2 back to 0.
    keys.Frame({kKeyDown});
    EXPECT_EQ(TweakTable::Get().selection, 0);
}

TEST_F(Tweaks, StepsPerPressOrPerFrameAndShiftDoubles) {
    struct Case {
        bool stepOnPress;
        bool shift;
        int key;
        float expected;
    };
    // Three frames with the key held, starting from 10 with step 1.
    const Case cases[] = {
        {true, false, kKeyRight, 11},  {true, true, kKeyRight, 12},  {true, true, kKeyLeft, 8},
        {false, false, kKeyRight, 13}, {false, true, kKeyRight, 16}, {false, true, kKeyLeft, 4},
    };
    // Traced for step 1 from 10. Per press, only the first held frame counts: 11, doubled to 12
    // with Shift, or 8 going left. Per frame, all three count: 13, or 16 with Shift, or 10 − 6 = 4
    // going left.
    for (const Case& c : cases) {
        TweakTable::Get() = TweakTable{};
        float v = 10.0f;
        RegisterTweak("v", &v, 1.0f, 0.0f, 100.0f, c.stepOnPress);
        EditorKeys keys;
        keys.Frame({kKeyF1});
        for (int i = 0; i < 3; ++i) {
            if (c.shift)
                keys.Frame({c.key, kKeyShift});
            else
                keys.Frame({c.key});
        }
        EXPECT_EQ(v, c.expected) << "stepOnPress " << c.stepOnPress << " shift " << c.shift;
    }
    // Holding both arrows applies both.
    TweakTable::Get() = TweakTable{};
    float v = 10.0f;
    RegisterTweak("v", &v, 1.0f, 0.0f, 100.0f, false);
    EditorKeys keys;
    keys.Frame({kKeyF1});
    // +1 and −1 in the same frame cancel, leaving 10.
    keys.Frame({kKeyLeft, kKeyRight});
    EXPECT_EQ(v, 10.0f);
}

TEST_F(Tweaks, StoredValueOutOfRangeIsClampedOnceSelected) {
    // Every stored value lies outside its registered range. For s_fBallLevel the range runs from 0
    // to FLT_MAX.
    WriteFile("high 5 low -3 s_fBallLevel -1e30\n");
    LoadTweaks(path.c_str());
    float first = 0.5f, high = 0, low = 0, ball = 0;
    RegisterTweak("first", &first, 0.1f, 0.0f, 1.0f, false);
    RegisterTweak("high", &high, 0.1f, 0.0f, 1.0f, false);
    RegisterTweak("low", &low, 0.1f, 0.0f, 1.0f, false);
    RegisterTweak("s_fBallLevel", &ball, 0.001f, 0.0f, FLT_MAX, false);
    EXPECT_EQ(high, 5.0f);  // accepted as stored
    EXPECT_EQ(low, -3.0f);

    EditorKeys keys;
    keys.Frame({kKeyF1});
    // F1 selects "first", which is already in range.
    EXPECT_EQ(high, 5.0f);  // not selected yet
    // Selecting "high" clamps it to its maximum of 1 in that same frame.
    keys.Frame({kKeyDown});
    EXPECT_EQ(high, 1.0f);  // selected: pulled into range with no arrow pressed
    // Releases Down so the next Down is a new press.
    keys.Frame();
    keys.Frame({kKeyDown});
    EXPECT_EQ(low, 0.0f);
    keys.Frame();
    keys.Frame({kKeyDown});
    EXPECT_EQ(ball, 0.0f);
    // From the clamped 0, one step of 0.001 to the right.
    keys.Frame({kKeyRight});
    EXPECT_EQ(ball, 0.001f);
}

TEST_F(Tweaks, SevenRowsWrapAroundASmallList) {
    // With nothing registered and no buffer, no rows are returned.
    EXPECT_EQ(GetTweakEditorRows(nullptr), 0);
    float a = 0, b = 0, c = 0;
    RegisterTweak("a", &a, 1, 0, 1, false);
    RegisterTweak("b", &b, 1, 0, 1, false);
    RegisterTweak("c", &c, 1, 0, 1, false);
    // Seven rows are returned even though only three tweaks exist: they cover the selection ±3,
    // taken modulo the count. Traced for selection 0: k = 0 gives −3 mod 3 = 0, k = 1 gives −2 →
    // 1, and k = 2 gives −1 → 2.
    TweakEditorRow rows[kTweakEditorRows];
    ASSERT_EQ(GetTweakEditorRows(rows), 7);
    const int expected[7] = {0, 1, 2, 0, 1, 2, 0};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(rows[k].index, expected[k]) << k;
        // Rows for the selected entry, index 0 here, use 0xffffffff. The others differ only in
        // their top byte, 0x80.
        EXPECT_EQ(rows[k].colour, expected[k] == 0 ? 0xffffffffu : 0x80ffffffu) << k;
        // Rows are 22 units apart, counted up from 720 − 202: k = 0 gives 540 and k = 6 gives 672.
        EXPECT_EQ(rows[k].y, 720.0f - 202.0f + 22.0f * (k + 1)) << k;
    }
    // The window follows the selection, with the selected entry in the middle row.
    TweakTable::Get().selection = 2;
    GetTweakEditorRows(rows);
    EXPECT_EQ(rows[0].index, 2);  // 2 - 3 wraps to 2
    EXPECT_EQ(rows[6].index, 2);  // 2 + 3 wraps to 2
}

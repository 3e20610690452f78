/*
 * Drives the shared input state as the window would, passing built events to HandleWindowMessage,
 * and reads it between calls to Snapshot, which marks a frame boundary. A press counts in one
 * frame only, a tap between frames still shows as held and pressed, the wheel delta clears at the
 * boundary, and leaving the window drops the buttons. A table test then checks SDL keycodes
 * against Win32 virtual-key codes.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_keycode.h>

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/window.h"

namespace {

class Input : public ::testing::Test {
protected:
    // InputState::Get() is one shared object, so resetting it before and after each test keeps
    // keys held in one test from showing up in the next.
    void SetUp() override { InputState::Get() = InputState{}; }
    void TearDown() override { InputState::Get() = InputState{}; }
    static void Send(Platform::Message message, int keyOrButton = 0) {
        Platform::Event e;
        e.message = message;
        // The same number fills both fields, but the key is cut to 8 bits, so 'P' + 256 and 'P'
        // name the same key.
        e.key = static_cast<uint8_t>(keyOrButton);
        e.button = keyOrButton;
        HandleWindowMessage(e);
    }
};

}  // namespace

TEST_F(Input, KeyPressIsSeenInExactlyOneFrame) {
    Send(Platform::Message::KeyDown, 'P');
    EXPECT_TRUE(InputState::IsKeyDown('P'));
    EXPECT_TRUE(InputState::WasKeyPressed('P'));
    InputState::Snapshot();
    // The key was already down when Snapshot ran, so a repeated down keeps it held without
    // counting as a new press.
    Send(Platform::Message::KeyDown, 'P');  // auto-repeat
    EXPECT_TRUE(InputState::IsKeyDown('P'));
    EXPECT_FALSE(InputState::WasKeyPressed('P'));
    // Only the low 8 bits of the key count.
    EXPECT_TRUE(InputState::IsKeyDown('P' + 256));
}

TEST_F(Input, KeyTappedBetweenFramesIsSeenInTheNextFrameOnly) {
    // Down and up before the frame runs: the frame still sees one press.
    Send(Platform::Message::KeyDown, kKeyEscape);
    Send(Platform::Message::KeyUp, kKeyEscape);
    EXPECT_TRUE(InputState::WasKeyPressed(kKeyEscape));
    // The release comes before any frame has seen the press, so the key still reads as down until
    // the next Snapshot.
    EXPECT_TRUE(InputState::IsKeyDown(kKeyEscape));
    InputState::Snapshot();
    EXPECT_FALSE(InputState::WasKeyPressed(kKeyEscape));
    EXPECT_FALSE(InputState::IsKeyDown(kKeyEscape));
}

TEST_F(Input, HeldKeyReleasedAndPressedAgainBetweenFramesIsANewPress) {
    Send(Platform::Message::KeyDown, 'P');
    InputState::Snapshot();
    Send(Platform::Message::KeyUp, 'P');
    // A release and a new down between two frames count as a fresh press.
    Send(Platform::Message::KeyDown, 'P');
    EXPECT_TRUE(InputState::WasKeyPressed('P'));
    InputState::Snapshot();
    EXPECT_FALSE(InputState::WasKeyPressed('P'));
}

TEST_F(Input, MouseButtonsWheelAndLeave) {
    Send(Platform::Message::ButtonDown, 1);
    EXPECT_TRUE(InputState::WasMouseButtonPressed(1));
    EXPECT_FALSE(InputState::WasMouseButtonPressed(0));
    EXPECT_FALSE(InputState::WasMouseButtonPressed(3));
    InputState::Snapshot();
    EXPECT_FALSE(InputState::WasMouseButtonPressed(1));
    // Button 1 sets rightButton, which stays set after Snapshot.
    EXPECT_TRUE(InputState::Get().rightButton);

    Platform::Event wheel;
    wheel.message = Platform::Message::MouseWheel;
    wheel.wheel = 120;
    HandleWindowMessage(wheel);
    wheel.wheel = -240;
    HandleWindowMessage(wheel);  // the last message wins
    EXPECT_EQ(InputState::Get().wheelDelta, -240);
    InputState::Snapshot();
    EXPECT_EQ(InputState::Get().wheelDelta, 0);

    Send(Platform::Message::MouseLeave);
    // MouseLeave clears the held button.
    EXPECT_FALSE(InputState::Get().rightButton);
}

TEST(VirtualKeys, SdlKeysMapToWin32Codes) {
    struct Case {
        SDL_Keycode sdl;
        int vk;
    };
    const Case cases[] = {
        {SDLK_a, 'A'},      {SDLK_z, 'Z'},       {SDLK_0, '0'},       {SDLK_9, '9'},
        {SDLK_SPACE, 0x20}, {SDLK_ESCAPE, 0x1B}, {SDLK_LSHIFT, 0x10}, {SDLK_RSHIFT, 0x10},
        {SDLK_LEFT, 0x25},  {SDLK_UP, 0x26},     {SDLK_RIGHT, 0x27},  {SDLK_DOWN, 0x28},
        {SDLK_F1, 0x70},    {SDLK_F2, 0x71},     {SDLK_F12, 0x7B},    {SDLK_CAPSLOCK, 0},
    };
    // Caps lock maps to 0 in this table.
    for (const Case& c : cases) EXPECT_EQ(Platform::VirtualKeyFromKeycode(c.sdl), c.vk) << c.sdl;
}

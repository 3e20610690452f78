/*
 * Wraps SDL for the window, its GL context, input events, timing and warnings, keeping the window
 * state in file-scope statics that the functions share. Init must run first: it picks the video
 * driver and records whether it is offscreen, which CreateMainWindow and WarningBox then consult.
 * CreateMainWindow makes the window hidden, with its context and swap interval. ShowMainWindow
 * shows it and, for full screen, checks that the mode switch took, else falls back to a window.
 * PollEvent turns one SDL event at a time into the program's Event and Message values.
 */
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <cstdio>
#include <cstdlib>

#include "platform/keys.h"

namespace Platform {

static SDL_Window* s_window = nullptr;
static SDL_GLContext s_context = nullptr;
// Set by Init from the driver SDL actually started, so SDL_VIDEODRIVER=offscreen chosen by the
// user counts too.
static bool s_offscreen = false;
static WindowDesc s_desc{};  // as made: fullscreen is false once it fell back to a window

// An empty value counts as unset.
static bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

bool HasDisplay() { return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("SDL_VIDEODRIVER"); }

bool Init(bool offscreen) {
    // The driver follows from what there is, unless the caller chose one: a
    // display that cannot be opened is an error, never a silent fall back to
    // a driver whose window nobody sees. (A page has one: its canvas.)
#ifdef __EMSCRIPTEN__
    (void)offscreen;
#else
    // Example: not offscreen, with both WAYLAND_DISPLAY and DISPLAY set, gives "wayland,x11", so
    // SDL tries Wayland and then X11. With neither set, "offscreen" is chosen even when no
    // offscreen run was asked for.
    if (!IsSet("SDL_VIDEODRIVER")) {
        const char* driver = "offscreen";
        if (!offscreen && IsSet("WAYLAND_DISPLAY"))
            driver = IsSet("DISPLAY") ? "wayland,x11" : "wayland";
        else if (!offscreen && IsSet("DISPLAY"))
            driver = "x11";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    }
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "lumivane: cannot start SDL video: %s\n", SDL_GetError());
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    s_offscreen = driver && SDL_strcmp(driver, "offscreen") == 0;
    return true;
}

void Shutdown() { SDL_Quit(); }

bool IsOffscreen() { return s_offscreen; }

void GetDisplaySize(int* width, int* height) {
    SDL_DisplayMode mode;
    // Callers get 0x0 when the desktop mode cannot be read.
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        *width = mode.w;
        *height = mode.h;
    } else {
        *width = *height = 0;
    }
}

// The display's mode of exactly this size (at 60 Hz when it has one).
static bool FindFullscreenMode(int width, int height, SDL_DisplayMode* mode) {
    SDL_DisplayMode wanted{};
    wanted.w = width;
    wanted.h = height;
    wanted.refresh_rate = 60;
    // SDL may return a nearby size, which the size check rejects (asking for 1280x720 and getting
    // 1366x768 fails). The refresh rate is not checked, so an exact size at another rate is
    // accepted.
    return SDL_GetClosestDisplayMode(0, &wanted, mode) && mode->w == width && mode->h == height;
}

void RequestWindowContext() {
#ifdef __EMSCRIPTEN__
    // WebGL 2, which is OpenGL ES 3.0 (platform/gpu_internal.h).
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    // SwapWindow presents through this double buffer.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Drawing goes into textures; the window's own buffer needs no depth.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

bool CreateMainWindow(const WindowDesc& desc, const char** error) {
    RequestWindowContext();
    s_desc = desc;
    SDL_DisplayMode mode{};
    // Only a real display is asked for the mode; when it has none the window keeps the requested
    // size and position.
    if (desc.fullscreen && !s_offscreen && !FindFullscreenMode(desc.width, desc.height, &mode)) {
        std::fprintf(stderr, "lumivane: the display has no %dx%d mode; playing in a window of that size\n", desc.width,
                     desc.height);
        s_desc.fullscreen = false;
    }
    // Hidden so that the mode switch happens in ShowMainWindow, where CheckFullscreenMode can see
    // whether it worked.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN;
    // Full screen is a real mode switch, not a window the size of the
    // desktop; SDL makes it when the window is first shown.
    if (s_desc.fullscreen) flags |= SDL_WINDOW_FULLSCREEN;
    s_window = SDL_CreateWindow(desc.title, desc.x, desc.y, desc.width, desc.height, flags);
    if (!s_window) {
        if (error) *error = SDL_GetError();
        return false;
    }
    // Set before the first show, because SDL applies the mode only then.
    if (s_desc.fullscreen) SDL_SetWindowDisplayMode(s_window, &mode);
    s_context = SDL_GL_CreateContext(s_window);
    if (!s_context) {
        if (error) *error = SDL_GetError();
        // The window goes too, so a failed call leaves nothing behind for DestroyMainWindow.
        SDL_DestroyWindow(s_window);
        s_window = nullptr;
        return false;
    }
    // A failure is reported only when vsync was wanted; failing to turn it off goes unmentioned.
    if (SDL_GL_SetSwapInterval(desc.vsync ? 1 : 0) != 0 && desc.vsync)
        std::fprintf(stderr, "lumivane: vsync is not available here (%s)\n", SDL_GetError());
    return true;
}

// After the window is shown: when the display did not take the mode, the
// show goes on in a window of the same size, centred as a window is.
static void CheckFullscreenMode() {
    int display = SDL_GetWindowDisplayIndex(s_window);
    SDL_DisplayMode current{};
    // Counts as switched only when the window still has the full-screen flag, its display is
    // known, and that display's current mode has exactly the requested size.
    bool switched = (SDL_GetWindowFlags(s_window) & SDL_WINDOW_FULLSCREEN) && display >= 0 &&
                    SDL_GetCurrentDisplayMode(display, &current) == 0 && current.w == s_desc.width &&
                    current.h == s_desc.height;
    if (switched) return;
    std::fprintf(stderr, "lumivane: cannot switch the display to %dx%d; playing in a window of that size\n",
                 s_desc.width, s_desc.height);
    SDL_SetWindowFullscreen(s_window, 0);
    SDL_SetWindowSize(s_window, s_desc.width, s_desc.height);
    // The fallback window takes the x and y the caller gave, which Create computes as centred on
    // the display.
    SDL_SetWindowPosition(s_window, s_desc.x, s_desc.y);
    // Cleared so that later shows skip this check.
    s_desc.fullscreen = false;
}

// The context is deleted before its window; the pointers are nulled, so a second call does
// nothing.
void DestroyMainWindow() {
    if (s_context) SDL_GL_DeleteContext(s_context);
    if (s_window) SDL_DestroyWindow(s_window);
    s_context = nullptr;
    s_window = nullptr;
}

// Does nothing before CreateMainWindow or after DestroyMainWindow.
void ShowMainWindow(bool show) {
    if (!s_window) return;
    if (show) {
        SDL_ShowWindow(s_window);
        SDL_RaiseWindow(s_window);
        if (s_desc.fullscreen) CheckFullscreenMode();
    } else {
        SDL_HideWindow(s_window);
    }
}

void ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

void SwapWindow() {
    if (s_window) SDL_GL_SwapWindow(s_window);
}

// SDL's keycodes for letters and digits are their ASCII values, so 'q' becomes 'Q' and '7' stays
// '7'. F1 to F12 are consecutive, so F3 gives kKeyF1 + 2. Any unlisted key gives 0, which
// PollEvent treats as no key.
uint8_t VirtualKeyFromKeycode(int32_t key) {
    if (key >= 'a' && key <= 'z') return static_cast<uint8_t>(key - 'a' + 'A');
    if (key >= '0' && key <= '9') return static_cast<uint8_t>(key);
    if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<uint8_t>(kKeyF1 + (key - SDLK_F1));
    switch (key) {
    case SDLK_BACKSPACE: return kKeyBackspace;
    case SDLK_TAB: return kKeyTab;
    case SDLK_RETURN: return kKeyReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return kKeyShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return kKeyControl;
    case SDLK_LALT:
    case SDLK_RALT: return kKeyAlt;
    case SDLK_PAUSE: return kKeyPause;
    case SDLK_ESCAPE: return kKeyEscape;
    case SDLK_SPACE: return kKeySpace;
    case SDLK_PAGEUP: return kKeyPageUp;
    case SDLK_PAGEDOWN: return kKeyPageDown;
    case SDLK_END: return kKeyEnd;
    case SDLK_HOME: return kKeyHome;
    case SDLK_LEFT: return kKeyLeft;
    case SDLK_UP: return kKeyUp;
    case SDLK_RIGHT: return kKeyRight;
    case SDLK_DOWN: return kKeyDown;
    case SDLK_INSERT: return kKeyInsert;
    case SDLK_DELETE: return kKeyDelete;
    default: return 0;
    }
}

// SDL numbers the middle button 2 and the right 3; here the right is 1 and the middle 2. Any other
// button gives -1.
static int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

// Returns true for every event taken from SDL's queue, mapped or not. An unmapped event, such as
// an unknown key, comes back as a default Event, so callers loop until false and ignore those.
bool PollEvent(Event* out) {
    SDL_Event e;
    if (!SDL_PollEvent(&e)) return false;
    *out = Event{};
    switch (e.type) {
    case SDL_QUIT: out->message = Message::Quit; break;
    case SDL_WINDOWEVENT:
        // SDL_QUIT becomes Message::Quit; closing the window itself becomes Message::Destroy.
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) out->message = Message::Destroy;
        if (e.window.event == SDL_WINDOWEVENT_LEAVE) out->message = Message::MouseLeave;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        out->key = VirtualKeyFromKeycode(e.key.keysym.sym);
        if (out->key) out->message = e.type == SDL_KEYDOWN ? Message::KeyDown : Message::KeyUp;
        break;
    case SDL_MOUSEMOTION:
        out->message = Message::MouseMove;
        out->x = static_cast<int16_t>(e.motion.x);
        out->y = static_cast<int16_t>(e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        out->button = ButtonIndex(e.button.button);
        if (out->button >= 0) out->message = e.type == SDL_MOUSEBUTTONDOWN ? Message::ButtonDown : Message::ButtonUp;
        break;
    case SDL_MOUSEWHEEL: {
        int notches = e.wheel.y;
        // Flipped wheels are negated so a sign always means the same direction; two notches up
        // give 240.
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        out->message = Message::MouseWheel;
        out->wheel = static_cast<int16_t>(notches * 120);  // WHEEL_DELTA per notch
        break;
    }
    default: break;
    }
    return true;
}

// Quits through the ordinary path: the next PollEvent call returns Message::Quit.
void PostQuit() {
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

void CaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

// In ticks; dividing a difference of two readings by GetCounterFrequency gives seconds.
uint64_t GetCounter() { return SDL_GetPerformanceCounter(); }
uint64_t GetCounterFrequency() { return SDL_GetPerformanceFrequency(); }
#ifdef __EMSCRIPTEN__
// The browser calls each frame when it is due; waiting would only hold the page.
void Sleep(unsigned) {}
#else
void Sleep(unsigned milliseconds) { SDL_Delay(milliseconds); }
#endif

void WarningBox(const char* text, const char* caption) {
    // With no display, or when SDL cannot show the box, the warning goes to standard error
    // instead.
    if (s_offscreen || SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, caption, text, nullptr) != 0)
        std::fprintf(stderr, "lumivane: %s\n", text);
}

}  // namespace Platform

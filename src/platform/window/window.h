#pragma once
// Window: the game's SDL2 window with its OpenGL context (windowed runs only).
//
// - resizable, F11 toggles fullscreen (desktop-sized, borderless), vsync when the driver
//   offers it;
// - high-DPI aware: size() is in screen points, drawableSize() in pixels (the renderer
//   and the camera aspect follow the drawable);
// - phones: landscape orientations only;
// - closing the window quits the engine.
// Its events go, at the start of every frame (beginFrame), to the Input module (keys,
// mouse, touches, game pads) and then to listeners (the GUI back end) in the order they
// subscribed; the drawable size goes to the UI and Input modules, and with it the safe area:
// the margins given in the options (SDL 2 reports no safe area of its own on the desktop). Input's cursor lock is
// applied as SDL's relative mouse mode at the start of the frame after it changed.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine_module.h"
#include "platform/ui/screen_area.h"

union SDL_Event;
struct SDL_Window;

namespace racer {

class SdlInputBridge;

struct WindowOptions {
  int width = 1280;          ///< initial width (screen points, >= 160)
  int height = 720;          ///< initial height (screen points, >= 120)
  bool fullscreen = false;   ///< start fullscreen (desktop resolution)
  bool vsync = true;         ///< wait for the display's refresh when swapping
  bool resizable = true;
  std::string title = "Racer";
  /// Margins to keep the UI out of, as a notched phone's would be (screen points, >= 0 each).
  ScreenInsets safeArea;
};

class Window : public EngineModule {
 public:
  using EventListener = std::function<void(const SDL_Event&)>;

  /// Options for the window that the standard modules create (set by the command line).
  static void setLaunchOptions(const WindowOptions& options);
  static const WindowOptions& launchOptions();
  /// True when the environment names a display (X11 or Wayland); always in the browser,
  /// whose page is the display.
  static bool displayPresent();
  /// True when SDL's video subsystem starts, i.e. there is a display to open a window on.
  /// Leaves the subsystem running when it succeeds.
  static bool videoAvailable();

  explicit Window(WindowOptions options = launchOptions());
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// True when the window and its GL context exist; otherwise error() says why.
  bool isOpen() const { return context_ != nullptr; }
  const std::string& error() const { return error_; }

  int width() const;            ///< screen points
  int height() const;
  int drawableWidth() const;    ///< pixels of the GL drawable
  int drawableHeight() const;
  /// Drawable pixels per screen point (2 on a typical phone or "retina" screen).
  float pixelDensity() const;
  bool minimized() const;

  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool on);
  void toggleFullscreen() { setFullscreen(!fullscreen_); }
  bool vsync() const { return vsync_; }

  /// Shows the frame drawn into the back buffer.
  void swapBuffers();

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }

  /// Called just before the GL context goes away (the renderer frees its GL objects then).
  int addCloseListener(std::function<void()> listener);
  void removeCloseListener(int id);

  int addEventListener(EventListener listener);
  void removeEventListener(int id);
  /// Reads every pending event: quit and window events are handled here, then each event
  /// goes to the listeners. Returns the number of events read.
  int pollEvents(Engine& engine);

  void beginFrame(Engine& engine) override { pollEvents(engine); }

 private:
  void handle(Engine& engine, const SDL_Event& event);

  WindowOptions options_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  std::string error_;
  bool startedVideo_ = false;
  bool fullscreen_ = false;
  bool vsync_ = false;
  std::vector<std::pair<int, EventListener>> listeners_;
  std::unique_ptr<SdlInputBridge> bridge_;
  std::vector<std::pair<int, std::function<void()>>> closeListeners_;
  int reportedWidth_ = 0, reportedHeight_ = 0;
  bool relativeMouse_ = false;  // SDL's relative mouse mode, following Input::cursorLocked
  int nextListenerId_ = 1;
};

}  // namespace racer

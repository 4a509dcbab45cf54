/*
 * Opens an SDL window with an OpenGL context, feeds SDL's events to the game once per frame and
 * takes everything down again in order. The constructor does the opening; when a step fails it
 * stores the reason in error_ and leaves window_ and context_ null, which the size queries and the
 * swap check for. While running, pollEvents drives the frame: it applies the cursor lock, passes
 * each event through handle(), the input bridge and the listeners, then reports a changed drawable
 * size. The destructor runs the close listeners while the context still exists.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cstdlib>

#include <SDL.h>

#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/ui/ui_system.h"
#include "platform/window/sdl_input_bridge.h"

namespace racer {

namespace {
// The options live in a function-local static, built on first use, so setting them does not depend
// on the order of static initialisation. A window copies them when it is constructed; later
// changes do not reach it.
WindowOptions& launch() {
  static WindowOptions options;
  return options;
}
}  // namespace

void Window::setLaunchOptions(const WindowOptions& options) { launch() = options; }
const WindowOptions& Window::launchOptions() { return launch(); }

bool Window::displayPresent() {
#if defined(__EMSCRIPTEN__)
  return true;
#else
  for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    // One non-empty variable is enough; a variable set to an empty string counts as unset.
    const char* v = std::getenv(var);
    if (v && *v) return true;
  }
  return false;
#endif
}

bool Window::videoAvailable() {
  // SDL counts subsystem starts, so a running one is not started again. After a successful probe
  // the constructor finds video running, leaves startedVideo_ false and its destructor does not
  // quit it.
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

Window::Window(WindowOptions options) : options_(std::move(options)) {
  // Raised to the same floor as the minimum size set on the window below: a request for 100x100
  // opens as 160x120.
  options_.width = std::max(options_.width, 160);
  options_.height = std::max(options_.height, 120);
  SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error_ = std::string("cannot start SDL video: ") + SDL_GetError();
      Log::error("window", error_);
      return;
    }
    // Remembers that this object started video, so the destructor stops only what was started
    // here.
    startedVideo_ = true;
  }
#if defined(__EMSCRIPTEN__) || defined(RACER_GLES)
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
#endif
  // SDL uses the GL attributes when it creates the window and the context, so they have to be set
  // before both calls.
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options_.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED,
                             SDL_WINDOWPOS_CENTERED, options_.width, options_.height, flags);
  if (!window_) {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    Log::error("window", error_);
    return;
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    error_ = std::string("cannot create an OpenGL 3.3 context: ") + SDL_GetError();
    Log::error("window", error_);
    // Dropping the window as well returns the object to the plain failed state: sizes read 0, and
    // the destructor finds nothing left to free.
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return;
  }
  SDL_GL_MakeCurrent(window_, context_);
  // The bridge exists only once window and context do, which is why pollEvents tests it before
  // feeding events.
  bridge_ = std::make_unique<SdlInputBridge>();
  bridge_->startPads();
  fullscreen_ = options_.fullscreen;
  // Adaptive vsync first, then plain vsync; software drivers may offer neither.
  vsync_ = options_.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  // Set explicitly because the driver's default may be to wait. With vsync off the expression
  // above stops at its first operand and leaves the interval untouched.
  if (!options_.vsync) SDL_GL_SetSwapInterval(0);
  Log::info("window", "opened " + std::to_string(drawableWidth()) + "x" +
                          std::to_string(drawableHeight()) + " pixels" +
                          (vsync_ ? ", vsync" : ", no vsync"));
}

Window::~Window() {
  // The list is moved out first, so a listener that calls removeCloseListener on its way out edits
  // an empty list and not the one being walked.
  auto closing = std::move(closeListeners_);
  for (auto& [_, fn] : closing) fn();
  // The bridge goes before the video shutdown, and the context before the window it was created
  // for.
  bridge_.reset();
  if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
  if (window_) SDL_DestroyWindow(window_);
  if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int Window::width() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return w;
}
int Window::height() const {
  int w = 0, h = 0;
  if (window_) SDL_GetWindowSize(window_, &w, &h);
  return h;
}
int Window::drawableWidth() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}
int Window::drawableHeight() const {
  int w = 0, h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}
float Window::pixelDensity() const {
  const int w = width();
  // 2560 drawable pixels over 1280 points give 2. Without a window the width is 0 and the density
  // falls back to 1, which also avoids dividing by zero.
  return w > 0 ? float(drawableWidth()) / float(w) : 1.0f;
}
bool Window::minimized() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

void Window::setFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::warning("window", std::string("cannot change fullscreen mode: ") + SDL_GetError());
    return;
  }
  // Recorded only after SDL has accepted the change, so a refused switch can be asked for again
  // and toggling still starts from the real mode.
  fullscreen_ = on;
}

void Window::swapBuffers() {
  if (window_) SDL_GL_SwapWindow(window_);
}

int Window::addCloseListener(std::function<void()> listener) {
  closeListeners_.emplace_back(nextListenerId_, std::move(listener));
  // Close and event listeners draw their ids from this one counter, so an id is not shared between
  // the two lists. Removing an unknown id does nothing.
  return nextListenerId_++;
}

void Window::removeCloseListener(int id) {
  std::erase_if(closeListeners_, [id](const auto& l) { return l.first == id; });
}

int Window::addEventListener(EventListener listener) {
  listeners_.emplace_back(nextListenerId_, std::move(listener));
  return nextListenerId_++;
}

void Window::removeEventListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Window::handle(Engine& engine, const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      engine.quit();
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) engine.quit();
      break;
    case SDL_KEYDOWN:
      // Key repeats are ignored, or holding F11 would flip the mode over and over. The key press
      // still goes on to the bridge and the listeners.
      if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) toggleFullscreen();
      break;
    default:
      break;
  }
}

int Window::pollEvents(Engine& engine) {
  int count = 0;
  Input* input = engine.findModule<Input>();
  // The cursor lock asked for in the last frame: hidden, held, movement still reported.
  if (input && input->cursorLocked() != relativeMouse_) {
    // Stored before SDL answers, so a refusal is logged once per change of the lock and not every
    // frame.
    relativeMouse_ = input->cursorLocked();
    if (SDL_SetRelativeMouseMode(relativeMouse_ ? SDL_TRUE : SDL_FALSE) != 0)
      Log::warning("window", std::string("the cursor cannot be locked: ") + SDL_GetError());
  }
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    ++count;
    handle(engine, e);
    if (input && bridge_) bridge_->feed(e, *input, *this);
    for (size_t i = 0; i < listeners_.size(); ++i) {
      // A listener may add or remove listeners; index, do not iterate.
      try {
        listeners_[i].second(e);
      } catch (const std::exception& ex) {
        Log::error("window", std::string("an event listener failed: ") + ex.what());
      }
    }
  }
  const int w = drawableWidth(), h = drawableHeight();
  // Checked after the events, so a resize read in this call is reported in the same frame. The
  // reported size starts at 0x0, which makes the first real size count as a change; an empty
  // drawable is skipped.
  if (w > 0 && h > 0 && (w != reportedWidth_ || h != reportedHeight_)) {
    if (UiSystem* ui = engine.findModule<UiSystem>()) {
      ui->setScreenSize({float(w), float(h)});
      const float d = pixelDensity() > 0.0f ? pixelDensity() : 1.0f;
      const ScreenInsets& m = options_.safeArea;
      // The margins are given in points while the UI screen size is in pixels: a left margin of 44
      // at density 2 becomes 88. Negative margins count as 0.
      ui->setSafeAreaInsets({std::max(m.left, 0.0f) * d, std::max(m.top, 0.0f) * d,
                             std::max(m.right, 0.0f) * d, std::max(m.bottom, 0.0f) * d});
    }
    if (input) input->setScreenSize({float(w), float(h)});
    reportedWidth_ = w;
    reportedHeight_ = h;
  }
  // A locked pointer sits in the middle of the window (what hover and clicks see).
  if (input && relativeMouse_ && w > 0 && h > 0) input->setMousePosition({float(w) * 0.5f, float(h) * 0.5f});
  return count;
}

}  // namespace racer

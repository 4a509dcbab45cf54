#pragma once
// SdlInputBridge: turns the window's SDL events into calls on the Input module — keys,
// mouse position (pixels of the drawable, origin bottom-left), buttons and wheel, touches
// and game pads (opened as they are plugged in). Focus loss lets go of everything.
#include <map>

#include "platform/input/key.h"

union SDL_Event;
struct _SDL_GameController;

namespace racer {

class Input;
class Window;

class SdlInputBridge {
 public:
  SdlInputBridge() = default;
  ~SdlInputBridge();
  SdlInputBridge(const SdlInputBridge&) = delete;
  SdlInputBridge& operator=(const SdlInputBridge&) = delete;

  /// Starts SDL's game controller support (call once the window exists).
  void startPads();
  /// Feeds one event to `input`; `window` converts positions to drawable pixels.
  void feed(const SDL_Event& event, Input& input, const Window& window);

  /// The game's key for an SDL key code (Key::None when the game does not use it).
  static Key keyFromSdl(int sdlKeycode);

 private:
  std::map<int, _SDL_GameController*> pads_;  // by joystick instance id
  bool padsStarted_ = false;
};

}  // namespace racer

/*
 * Translates SDL events one at a time into Input calls. The key, button and axis tables return an
 * empty value for whatever has no mapping, and feed then drops the event. Mouse positions come in
 * window units and touches as fractions, but both leave as drawable pixels with y growing upwards.
 * Opened pads are kept by instance id until they are unplugged or the bridge is destroyed.
 */
#include "platform/window/sdl_input_bridge.h"

#include <optional>

#include <SDL.h>

#include "platform/input/input.h"
#include "platform/window/window.h"

namespace racer {

// Pads are closed before the subsystem that serves them is shut down, and the subsystem only if
// this object started it.
SdlInputBridge::~SdlInputBridge() {
  for (auto& [_, pad] : pads_) SDL_GameControllerClose(pad);
  if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlInputBridge::startPads() {
  if (padsStarted_) return;
  // The flag stays false on failure, so a later call tries again.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

Key SdlInputBridge::keyFromSdl(int k) {
  // SDL's letter and digit codes are consecutive, so an offset is enough: SDLK_c is 2 past SDLK_a
  // and gives Key::A + 2. This relies on Key listing its letters and digits in the same unbroken
  // order.
  if (k >= SDLK_a && k <= SDLK_z) return Key(int(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return Key(int(Key::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_UP: return Key::UpArrow;
    case SDLK_DOWN: return Key::DownArrow;
    case SDLK_LEFT: return Key::LeftArrow;
    case SDLK_RIGHT: return Key::RightArrow;
    case SDLK_ESCAPE: return Key::Escape;
    case SDLK_AC_BACK: return Key::Escape;  // a phone's back button
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Return;
    case SDLK_KP_ENTER: return Key::Return;
    case SDLK_TAB: return Key::Tab;
    case SDLK_END: return Key::End;
    case SDLK_LSHIFT: return Key::LeftShift;
    case SDLK_RSHIFT: return Key::RightShift;
    case SDLK_LCTRL: return Key::LeftControl;
    case SDLK_RCTRL: return Key::RightControl;
    case SDLK_F11: return Key::F11;
    default: return Key::None;
  }
}

namespace {

Key mouseButtonKey(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return Key::Mouse0;
    case SDL_BUTTON_RIGHT: return Key::Mouse1;
    case SDL_BUTTON_MIDDLE: return Key::Mouse2;
    default: return Key::None;
  }
}

// An axis not listed here gives nullopt, so feed ignores it instead of moving a wrong one.
std::optional<PadAxis> padAxisOf(uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::LeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::LeftY;
    case SDL_CONTROLLER_AXIS_RIGHTX: return PadAxis::RightX;
    case SDL_CONTROLLER_AXIS_RIGHTY: return PadAxis::RightY;
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return PadAxis::LeftTrigger;
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return PadAxis::RightTrigger;
    default: return std::nullopt;
  }
}

// Face buttons are named by position, with SDL's A at the bottom as South. Buttons without a case,
// such as the D-pad, give nullopt.
std::optional<PadButton> padButtonOf(uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return PadButton::South;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::East;
    case SDL_CONTROLLER_BUTTON_X: return PadButton::West;
    case SDL_CONTROLLER_BUTTON_Y: return PadButton::North;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return PadButton::LeftShoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return PadButton::RightShoulder;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::Back;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::Start;
    default: return std::nullopt;
  }
}

}  // namespace

void SdlInputBridge::feed(const SDL_Event& e, Input& input, const Window& window) {
  const float density = window.pixelDensity();
  const float drawableH = float(window.drawableHeight());
  // Scales to drawable pixels and flips y. With density 2 and a drawable 1440 px high, the mouse
  // at (100, 50) becomes (200, 1340).
  auto toPixels = [&](int x, int y) { return Vec2{float(x) * density, drawableH - float(y) * density}; };
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // The system repeats key-down events while a key is held; only the first one is a real
      // press.
      if (e.key.repeat) break;
      const Key k = keyFromSdl(e.key.keysym.sym);
      if (k == Key::None) break;
      if (e.type == SDL_KEYDOWN) input.injectKeyDown(k);
      else input.injectKeyUp(k);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches. Letting them through would count a finger
      // twice.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches report themselves
      input.setMousePosition(toPixels(e.motion.x, e.motion.y));
      // Movement is a difference, so y only changes sign and the drawable height plays no part.
      input.injectMouseDelta({float(e.motion.xrel) * density, -float(e.motion.yrel) * density});
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const Key k = mouseButtonKey(e.button.button);
      if (k == Key::None) break;
      // The position is set before the button, so the press is registered where the click happened
      // even if no motion event came first.
      input.setMousePosition(toPixels(e.button.x, e.button.y));
      if (e.type == SDL_MOUSEBUTTONDOWN) input.injectKeyDown(k);
      else input.injectKeyUp(k);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      const float steps = e.wheel.preciseY;
      // A flipped wheel reports reversed values, and negating them gives the same sign for both
      // settings.
      input.injectScroll(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions from 0 to 1, so they scale by the drawable size
      // directly, without the density.
      const Vec2 p{e.tfinger.x * float(window.drawableWidth()), (1.0f - e.tfinger.y) * drawableH};
      const TouchPhase phase = e.type == SDL_FINGERDOWN   ? TouchPhase::Began
                               : e.type == SDL_FINGERUP   ? TouchPhase::Ended
                                                          : TouchPhase::Moved;
      // SDL's finger id has 64 bits; the mask keeps the low 31, so the int is never negative.
      input.injectTouch(int(e.tfinger.fingerId & 0x7fffffff), p, phase);
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, while the removal event carries an instance id. The map is
      // keyed by instance id so that removal can find the pad.
      if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which))
        pads_[SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad))] = pad;
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
        // An unplugged pad sends no further releases, so everything is reset; otherwise a stick
        // held at that moment would stay deflected.
        for (int a = 0; a < int(PadAxis::Count); ++a) input.setPadAxis(PadAxis(a), 0.0f);
        for (int b = 0; b < int(PadButton::Count); ++b) input.setPadButton(PadButton(b), false);
      }
      break;
    case SDL_CONTROLLERAXISMOTION:
      // Scales the 16-bit value so that full positive travel is 1; 16384 gives about 0.5.
      if (auto axis = padAxisOf(e.caxis.axis)) input.setPadAxis(*axis, float(e.caxis.value) / 32767.0f);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (auto button = padButtonOf(e.cbutton.button))
        input.setPadButton(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      // Key releases go to another window once focus is gone, so held keys would otherwise stay
      // down.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) input.releaseAll();
      break;
    default:
      break;
  }
}

}  // namespace racer

#pragma once
// Input: keys, named axes, touches and the mouse, as game code reads them.
//
//   float steer = Input::get().getAxis("Horizontal");
//   if (Input::get().getKeyDown(pauseKey)) togglePause();
//
// Every source feeds the same state:
//   - keyboard and mouse: the front end (or a test) calls injectKeyDown/Up, setMousePosition,
//     injectMouseDelta, injectScroll, injectTouch;
//   - game pads: setPadAxis / setPadButton (a pad button may also hold a key, see InputSettings);
//   - on-screen controls ("Car Input"): setVirtualAxis feeds the same named axes as the keys;
//   - tests and scripts: the inject* calls above and setAxisOverride.
//
// Two views of the axes:
//   getAxis / getAxisRaw              keyboard + pads + on-screen controls + overrides
//   getDeviceAxis / getDeviceAxisRaw  keyboard + pads + mouse only (cameras that must
//                                     follow the hardware, never the on-screen controls)
// Where several sources feed an axis, the one farthest from 0 wins; an override replaces
// them all.
//
// Smoothing of key axes (AxisSettings, defaults): the value moves towards the keys' target
// at `sensitivity` 3 units/s, returns to 0 at `gravity` 3 units/s once the keys are let
// go, and with `snap` jumps to 0 first when the opposite key is pressed. So holding a key
// from rest reaches 1 after 1/3 s. Raw values are the target itself (-1, 0, 1). Pad and
// on-screen values are used as given (pads after a dead zone). Mouse axes: raw, this frame's
// movement × sensitivity (0.1 per pixel / per wheel step); smoothed, that low-passed over
// the axis's smoothTime (0.03 s for Mouse X and Mouse Y).
//
// Cursor lock (free-flying and walking viewers): setCursorLocked(true) hides the pointer
// and holds it in the window (SDL's relative mouse mode, applied by the window at the start
// of the next frame); the mouse axes keep reporting movement and the pointer position stays
// at the middle of the window. A scene load unlocks it.
//
// Touch move and look (the same viewers on a touch screen): with setTouchMoveLook(true), a
// finger going down on the left half of the screen is a virtual stick feeding "Horizontal"
// and "Vertical" like an on-screen control, and one going down on the right half feeds the
// mouse axes with its movement (InputSettings::touchMoveLook). A scene load turns it off.
//
// Timing: key, pad button, touch, mouse movement and scroll events queue and take effect in
// beginFrame of the next frame; that frame sees the "went down" / "went up" edge, and
// endFrame clears it, so an edge lasts exactly one frame. A button changes at most once a
// frame: a press and release queued together read as down for one frame, up the next.
// Smoothing uses Time::unscaledDeltaTime() (the previous frame's length, 0 in the first
// frame), so a paused game still steers its menus. Mouse position, pad axes, on-screen
// axes and overrides are state and apply at once.
#include <array>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/engine_module.h"
#include "platform/input/button_states.h"
#include "platform/input/input_settings.h"
#include "platform/input/key.h"
#include "platform/input/touch.h"
#include "platform/math/vec2.h"

namespace racer {

class Input : public EngineModule {
 public:
  explicit Input(InputSettings settings = {});

  /// The engine's Input module (shorthand for engine().module<Input>()).
  static Input& get();

  // ---- Axes --------------------------------------------------------------------------------
  /// Smoothed value, usually -1..1. Unknown names read 0 (and log once).
  float getAxis(std::string_view name) const;
  /// Unsmoothed value: -1, 0 or 1 from keys, pad and on-screen values as they are.
  float getAxisRaw(std::string_view name) const;
  /// Keyboard, pads and mouse only: not on-screen controls, not overrides.
  float getDeviceAxis(std::string_view name) const;
  float getDeviceAxisRaw(std::string_view name) const;
  bool hasAxis(std::string_view name) const;
  std::vector<std::string> axisNames() const;

  // ---- Keys and mouse buttons --------------------------------------------------------------
  bool getKey(Key key) const;      ///< held
  bool getKeyDown(Key key) const;  ///< went down this frame
  bool getKeyUp(Key key) const;    ///< went up this frame
  bool anyKey() const;
  bool anyKeyDown() const;
  bool getMouseButton(int button) const { return getKey(mouseKey(button)); }
  bool getMouseButtonDown(int button) const { return getKeyDown(mouseKey(button)); }
  bool getMouseButtonUp(int button) const { return getKeyUp(mouseKey(button)); }

  // ---- Touches -----------------------------------------------------------------------------
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& getTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  /// True on phones and tablets; false on desktops. Tests may change it.
  bool isMobilePlatform() const { return mobile_; }
  void setMobilePlatform(bool mobile) { mobile_ = mobile; }

  // ---- Mouse -------------------------------------------------------------------------------
  /// Pixels, origin at the bottom-left of the window.
  Vec2 mousePosition() const { return mousePosition_; }
  /// Movement this frame (pixels, up is positive).
  Vec2 mouseDelta() const { return mouseDelta_; }
  /// Wheel steps this frame (positive away from the user).
  float mouseScrollDelta() const { return scrollDelta_; }
  /// True once a mouse position was set (a desktop with a mouse, or a test).
  bool mousePresent() const { return mousePresent_; }

  // ---- Cursor lock -------------------------------------------------------------------------
  /// Locked: hidden and held in the window, movement still reported.
  void setCursorLocked(bool locked) { cursorLocked_ = locked; }
  bool cursorLocked() const { return cursorLocked_; }

  // ---- Touch move and look -----------------------------------------------------------------
  struct TouchStick {
    bool active = false;  ///< a finger holds the stick
    int fingerId = -1;
    Vec2 origin;          ///< where the finger went down (px, origin bottom-left)
    Vec2 position;        ///< where it is now
    Vec2 value;           ///< what it feeds the move axes (length <= 1)
  };
  void setTouchMoveLook(bool on);
  bool touchMoveLook() const { return touchMoveLook_; }
  const TouchStick& touchStick() const { return stick_; }
  /// The finger that looks, or -1.
  int lookFinger() const { return lookFinger_; }
  /// Screen points where a finger going down belongs to the UI (the UI module sets it).
  void setTouchClaimTest(std::function<bool(Vec2)> claimed) { touchClaimed_ = std::move(claimed); }
  /// The screen's size in pixels, for the halves (the window reports it; 1280x720 before).
  void setScreenSize(Vec2 pixels);
  Vec2 screenSize() const { return screenSize_; }

  // ---- Feeding it: keyboard, mouse, touch (front end, tests, scripts) ----------------------
  void injectKeyDown(Key key);
  void injectKeyUp(Key key);
  /// A touch event; positions in pixels, origin bottom-left. Began adds the finger, Moved
  /// moves it, Ended / Canceled lift it.
  void injectTouch(int fingerId, Vec2 position, TouchPhase phase);
  /// Moves the pointer without producing movement (the front end reports movement itself).
  void setMousePosition(Vec2 pixels);
  void injectMouseDelta(Vec2 pixels);
  void injectScroll(float steps);
  /// Replaces the virtual-layer value of an axis (raw and smoothed) until cleared.
  void setAxisOverride(std::string_view name, float value);
  void clearAxisOverride(std::string_view name);
  void clearAllOverrides();
  /// Lets go of every key, button and touch (the window lost focus).
  void releaseAll();

  // ---- Game pads ---------------------------------------------------------------------------
  void setPadAxis(PadAxis axis, float value);
  float padAxis(PadAxis axis) const;
  void setPadButton(PadButton button, bool pressed);
  bool getPadButton(PadButton button) const;
  bool getPadButtonDown(PadButton button) const;
  bool getPadButtonUp(PadButton button) const;

  // ---- On-screen controls ------------------------------------------------------------------
  /// An on-screen control's value for a named axis (-1..1); it feeds getAxis, not
  /// getDeviceAxis. Cleared with clearVirtualAxis and when the scene unloads.
  void setVirtualAxis(std::string_view name, float value);
  void clearVirtualAxis(std::string_view name);

  const InputSettings& settings() const { return settings_; }

  // ---- Frame hooks -------------------------------------------------------------------------
  void beginFrame(Engine& engine) override;
  void endFrame(Engine& engine) override;
  void sceneUnloading(Engine& engine, Scene& scene) override;

  /// The frame work without an Engine (beginFrame calls it with the previous frame's length).
  void update(float unscaledDt);

 private:
  // Sources of a held key.
  static constexpr uint8_t kKeyboardSource = 1;
  static constexpr uint8_t kPadSource = 2;
  static constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
  static constexpr int kPadAxisCount = static_cast<int>(PadAxis::Count);

  struct AxisState {
    AxisSettings settings;
    float keyValue = 0;  // smoothed key value
    float keyRaw = 0;    // the keys' target
    float mouseRaw = 0;     // this frame's movement × sensitivity
    float mouseSmooth = 0;  // mouseRaw low-passed over smoothTime
    std::optional<float> virtualValue;
    std::optional<float> touchStickValue;
    std::optional<float> overrideValue;
  };
  struct TouchEvent {
    int fingerId;
    Vec2 position;
    TouchPhase phase;
  };

  static Key mouseKey(int button);
  const AxisState* findAxis(std::string_view name) const;
  AxisState* findAxis(std::string_view name);
  const AxisState* axisOrReport(std::string_view name) const;
  float padValueOf(const AxisState& axis) const;
  float keyTarget(const AxisSettings& s) const;
  void applyTouches();
  /// Moves the touch stick and returns the look finger's movement this frame (px).
  Vec2 applyTouchMoveLook();
  void setTouchStickAxes(std::optional<Vec2> value);

  InputSettings settings_;
  std::vector<AxisState> axes_;
  ButtonStates<kKeyCount> keys_;
  ButtonStates<kPadButtonCount> padButtons_;
  std::array<float, kPadAxisCount> padAxes_{};
  std::vector<Touch> touches_;
  std::vector<TouchEvent> touchQueue_;
  Vec2 mousePosition_;
  Vec2 mouseDelta_, pendingMouseDelta_;
  float scrollDelta_ = 0, pendingScroll_ = 0;
  bool mousePresent_ = false;
  bool cursorLocked_ = false;
  bool touchMoveLook_ = false;
  TouchStick stick_;
  int lookFinger_ = -1;
  std::vector<int> claimedFingers_;
  std::function<bool(Vec2)> touchClaimed_;
  Vec2 screenSize_{1280.0f, 720.0f};
  bool mobile_;
  mutable std::set<std::string, std::less<>> reportedUnknown_;
};

}  // namespace racer

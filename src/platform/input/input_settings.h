#pragma once
// The named axes and game pad mapping of the Input module.
#include <string>
#include <vector>

#include "platform/input/key.h"

namespace racer {

/// Analogue controls of a game pad (values -1..1, triggers 0..1).
enum class PadAxis { None = -1, LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };
/// Buttons of a game pad (positions as on most pads: South is the lowest face button).
enum class PadButton { South, East, West, North, LeftShoulder, RightShoulder, Back, Start, Count };

/// Where an axis gets its value from.
enum class AxisSource {
  Keys,         ///< negative/positive keys, smoothed (and an optional pad axis, unsmoothed)
  MouseX,       ///< horizontal mouse movement this frame, unsmoothed
  MouseY,       ///< vertical mouse movement this frame (up is positive), unsmoothed
  MouseScroll,  ///< scroll wheel movement this frame, unsmoothed
};

/// One named axis. For key axes the smoothed value moves towards the keys' target
/// (-1, 0 or +1) at `sensitivity` units per second, falls back to 0 at `gravity` units
/// per second when no key is held, and with `snap` jumps to 0 first when the direction
/// reverses. Mouse axes read movement × `sensitivity`: raw, this frame's movement; smoothed,
/// that movement low-passed over `smoothTime` (the same total movement, spread over a few
/// frames, so a look does not jitter with uneven mouse reports).
struct AxisSettings {
  std::string name;
  AxisSource source = AxisSource::Keys;
  Key negativeKey = Key::None;
  Key positiveKey = Key::None;
  Key altNegativeKey = Key::None;
  Key altPositiveKey = Key::None;
  float gravity = 3.0f;      ///< speed back to 0 with no key held (units/s, >= 0)
  float sensitivity = 3.0f;  ///< keys: speed towards the target (units/s, > 0); mouse: units per pixel or wheel step
  bool snap = true;          ///< keys: reversing the direction jumps through 0 at once
  float smoothTime = 0.0f;   ///< mouse: time constant of the smoothed value (s, >= 0; 0 = raw)
  PadAxis padAxis = PadAxis::None;  ///< pad control that also feeds this axis, unsmoothed
  bool invertPad = false;    ///< negate the pad value (pads report stick-down as positive Y)
};

/// A pad button that also holds a key (so "pauseKey": "Escape" works from a pad too).
struct PadButtonKey {
  PadButton button = PadButton::Start;
  Key key = Key::Escape;
};

/// Touch screens in the free viewers: a finger that goes down on the left half of the
/// screen is a virtual stick (its offset from where it went down, over `stickRadius`, feeds
/// "Horizontal" and "Vertical", at most 1 long); a finger that goes down on the right half
/// looks (its movement feeds "Mouse X" and "Mouse Y" as mouse movement would). Fingers that
/// go down on a UI widget are left to the widget. Off until a viewer turns it on
/// (Input::setTouchMoveLook).
struct TouchMoveLookSettings {
  float stickRadius = 0.12f;   ///< finger travel for a full stick (fraction of the screen height, > 0)
  float lookScale = 1.0f;      ///< mouse pixels per pixel of finger movement (> 0)
};

struct InputSettings {
  std::vector<AxisSettings> axes = defaultAxes();
  TouchMoveLookSettings touchMoveLook;
  std::vector<PadButtonKey> padKeys = {{PadButton::Start, Key::Escape}, {PadButton::South, Key::Space}};
  float padDeadZone = 0.19f;  ///< stick values closer to 0 than this read as 0 (0..1)

  /// Horizontal (A/D, arrows, left stick X), Vertical (S/W, arrows, left stick Y),
  /// Mouse X, Mouse Y (0.1 per pixel, smoothed over 0.03 s) and Mouse ScrollWheel (0.1 per
  /// wheel step, not smoothed).
  static std::vector<AxisSettings> defaultAxes();
};

}  // namespace racer

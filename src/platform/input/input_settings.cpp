/*
 * Builds the axes a default InputSettings starts with: two fed by keys and a pad stick, three by
 * the mouse.
 */
#include "platform/input/input_settings.h"

namespace racer {

std::vector<AxisSettings> InputSettings::defaultAxes() {
  // Sized up front, since growing the vector later could invalidate the references taken below.
  std::vector<AxisSettings> axes(5);
  AxisSettings& h = axes[0];
  h.name = "Horizontal";
  h.negativeKey = Key::LeftArrow;
  h.positiveKey = Key::RightArrow;
  h.altNegativeKey = Key::A;
  h.altPositiveKey = Key::D;
  h.padAxis = PadAxis::LeftX;

  AxisSettings& v = axes[1];
  v.name = "Vertical";
  v.negativeKey = Key::DownArrow;
  v.positiveKey = Key::UpArrow;
  v.altNegativeKey = Key::S;
  v.altPositiveKey = Key::W;
  v.padAxis = PadAxis::LeftY;
  v.invertPad = true;

  // Entry i of both arrays fills axes[2 + i], so their orders must match.
  const char* mouseNames[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
  const AxisSource mouseSources[] = {AxisSource::MouseX, AxisSource::MouseY, AxisSource::MouseScroll};
  for (int i = 0; i < 3; ++i) {
    AxisSettings& m = axes[2 + i];
    m.name = mouseNames[i];
    m.source = mouseSources[i];
    m.gravity = 0.0f;
    // Moving 10 pixels in a frame gives a raw 1.0.
    m.sensitivity = 0.1f;
    m.snap = false;
    m.smoothTime = i < 2 ? 0.03f : 0.0f;
  }
  return axes;
}

}  // namespace racer

/*
 * Prints math values as short text, component by component, and returns the stream so that output
 * can be chained. Numbers follow the stream's current format and precision, so two values that
 * differ slightly can print the same.
 */
#pragma once
// Stream output for the math types, for logs and test failure messages.
// Kept out of the core headers so they do not pull in <ostream>.
#include <ostream>

#include "platform/math/color.h"
#include "platform/math/mat4.h"
#include "platform/math/quat.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

namespace racer {

inline std::ostream& operator<<(std::ostream& os, const Vec2& v) {
  return os << '(' << v.x << ", " << v.y << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Vec3& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Vec4& v) {
  return os << '(' << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Quat& q) {
  return os << "Quat(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}
inline std::ostream& operator<<(std::ostream& os, const Color& c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}
// The last two numbers are the size, not the opposite corner.
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "Rect(x " << r.x << ", y " << r.y << ", w " << r.width << ", h " << r.height << ')';
}
// Goes row by row although storage is column-major, so a translation shows up at the end of the
// first three rows. The identity prints as [1 0 0 0; 0 1 0 0; 0 0 1 0; 0 0 0 1].
inline std::ostream& operator<<(std::ostream& os, const Mat4& m) {
  os << '[';
  for (int r = 0; r < 4; ++r) {
    os << (r ? "; " : "") << m(r, 0) << ' ' << m(r, 1) << ' ' << m(r, 2) << ' ' << m(r, 3);
  }
  return os << ']';
}

}  // namespace racer

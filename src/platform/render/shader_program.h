#pragma once
// ShaderProgram: a linked GLSL program with cached uniform locations. Sources are
// written without a #version line; compile() adds the desktop (3.30 core) or the
// phone/web (3.00 es) header.
#include <string>
#include <unordered_map>

#include "platform/core/result.h"
#include "platform/math/color.h"
#include "platform/math/mat4.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace racer {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  /// Compiles and links; the message names `name` and carries the driver's log.
  Status compile(const std::string& name, const std::string& vertex, const std::string& fragment);
  bool valid() const { return program_ != 0; }
  void use() const;
  unsigned id() const { return program_; }

  /// -1 when the program has no such active uniform (setters then do nothing).
  int location(const char* uniform);
  void set(const char* uniform, int value);
  void set(const char* uniform, float value);
  void set(const char* uniform, const Vec2& value);
  void set(const char* uniform, const Vec3& value);
  void set(const char* uniform, const Color& value);  ///< as vec4
  void set(const char* uniform, const Mat4& value);
  /// Upper-left 3x3 of `value` as a mat3.
  void setMat3(const char* uniform, const Mat4& value);

  /// The version line and precision statements put before every source.
  static std::string header();

 private:
  unsigned program_ = 0;
  std::unordered_map<std::string, int> locations_;
};

}  // namespace racer

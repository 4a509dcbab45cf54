/*
 * Turns a vertex and a fragment source into one linked GL program and feeds its uniforms.
 * compile() puts header() before both sources, builds the two stages, links them and takes over
 * the result only when every step succeeded. The setters find their uniform through location(),
 * which remembers each answer, and write to whichever program is current in GL, so use() has to
 * come before them.
 */
#include "platform/render/shader_program.h"

#include <vector>

#include "platform/render/gl.h"

namespace racer {

namespace {

std::string infoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // An object without a log may report length 0; the buffer still holds one zero char, so the
  // result is then an empty string.
  std::vector<char> text(size_t(length > 1 ? length : 1), '\0');
  if (program) glGetProgramInfoLog(object, length, nullptr, text.data());
  else glGetShaderInfoLog(object, length, nullptr, text.data());
  return std::string(text.data());
}

Result<GLuint> compileStage(GLenum stage, const std::string& source, const std::string& label) {
  GLuint shader = glCreateShader(stage);
  // The joined text needs a name of its own: `text` points into it until glShaderSource has copied
  // it.
  const std::string full = ShaderProgram::header() + source;
  const char* text = full.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    std::string log = infoLog(shader, false);
    glDeleteShader(shader);
    return Result<GLuint>::failure(label + ": " + log);
  }
  return shader;
}

}  // namespace

std::string ShaderProgram::header() {
#if RACER_GL_ES
  return "#version 300 es\nprecision highp float;\nprecision highp int;\n"
         "precision highp sampler2DShadow;\n";
#else
  return "#version 330 core\n";
#endif
}

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

Status ShaderProgram::compile(const std::string& name, const std::string& vertex,
                              const std::string& fragment) {
  auto vs = compileStage(GL_VERTEX_SHADER, vertex, "shader '" + name + "', vertex stage");
  if (!vs) return vs.status();
  auto fs = compileStage(GL_FRAGMENT_SHADER, fragment, "shader '" + name + "', fragment stage");
  if (!fs) {
    glDeleteShader(vs.value());
    return fs.status();
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs.value());
  glAttachShader(program, fs.value());
  glLinkProgram(program);
  // GL only flags an attached shader for deletion and frees it together with the program, so this
  // serves both the good and the failed link.
  glDeleteShader(vs.value());
  glDeleteShader(fs.value());
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    std::string log = infoLog(program, true);
    glDeleteProgram(program);
    return Status::error("shader '" + name + "' does not link: " + log);
  }
  // Reached only after a good link, so a failed recompile leaves the old program and its locations
  // usable. A new program may number its uniforms differently, hence the cleared cache.
  if (program_) glDeleteProgram(program_);
  program_ = program;
  locations_.clear();
  return Status::ok();
}

void ShaderProgram::use() const { glUseProgram(program_); }

int ShaderProgram::location(const char* uniform) {
  auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  const int loc = glGetUniformLocation(program_, uniform);
  // A -1 is stored too, so a uniform the program lacks costs one driver query, not one per call.
  locations_.emplace(uniform, loc);
  return loc;
}

void ShaderProgram::set(const char* u, int v) {
  if (int l = location(u); l >= 0) glUniform1i(l, v);
}
void ShaderProgram::set(const char* u, float v) {
  if (int l = location(u); l >= 0) glUniform1f(l, v);
}
void ShaderProgram::set(const char* u, const Vec2& v) {
  if (int l = location(u); l >= 0) glUniform2f(l, v.x, v.y);
}
void ShaderProgram::set(const char* u, const Vec3& v) {
  if (int l = location(u); l >= 0) glUniform3f(l, v.x, v.y, v.z);
}
void ShaderProgram::set(const char* u, const Color& c) {
  if (int l = location(u); l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
}
void ShaderProgram::set(const char* u, const Mat4& m) {
  if (int l = location(u); l >= 0) glUniformMatrix4fv(l, 1, GL_FALSE, m.m);
}
void ShaderProgram::setMat3(const char* u, const Mat4& m) {
  if (int l = location(u); l < 0) return;
  else {
    // GL reads the array column by column: leaving out m[3], m[7] and m[11] drops the fourth row,
    // and stopping at m[10] drops the translation.
    const float m3[9] = {m.m[0], m.m[1], m.m[2], m.m[4], m.m[5], m.m[6], m.m[8], m.m[9], m.m[10]};
    glUniformMatrix3fv(l, 1, GL_FALSE, m3);
  }
}

}  // namespace racer

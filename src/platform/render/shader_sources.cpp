/*
 * Builds the GLSL text of four programs: lit surfaces, sun depth, sky, and world-space sprites.
 * Each call returns a fresh string and keeps no state. The lit, sky and sprite fragment stages
 * include the same kCommon block, so fog and screen mapping agree where their pixels meet. A
 * vertex stage's outputs must match its fragment stage's inputs by name and type, so the two
 * halves of a pair change together. Sky, ground, fog and light colours are used as they arrive and
 * so must already be linear, while material, emission and vertex colours are converted in the
 * shader.
 */
#include "platform/render/shader_sources.h"

#include <string>

namespace racer {

namespace {

// Shared by the fragment stages: sky colour along a direction, fog, and the mapping of
// linear HDR colour to the screen (soft shoulder, then gamma).
const char* kCommon = R"(
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform vec3 uCameraPos;

// Authored colours (materials, sky, fog, particles) are display colours, as picked on a
// colour slider; lighting works on their linear values.
vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }

vec3 skyColor(vec3 dir) {
  float y = dir.y;
  if (y >= 0.0) return mix(uSkyHorizon, uSkyTop, pow(clamp(y, 0.0, 1.0), 0.6));
  return mix(uSkyHorizon, uGround, pow(clamp(-y, 0.0, 1.0), 0.35));
}

vec3 applyFog(vec3 color, vec3 worldPos) {
  float d = length(worldPos - uCameraPos) * uFogDensity;
  float f = 1.0 - exp(-d * d);
  return mix(color, uFogColor, clamp(f, 0.0, 1.0));
}

vec3 toScreen(vec3 linear) {
  vec3 mapped = vec3(1.0) - exp(-linear * 1.35);
  return pow(mapped, vec3(1.0 / 2.2));
}
)";

}  // namespace

// The world position is computed once and feeds the view, the fog and the shadow look-up.
// vShadowPos stays in clip space; the fragment stage divides by w and maps -1..1 to 0..1. Normals
// are not normalised here because interpolation would shorten them again, so the fragment stage
// does it.
std::string ShaderSources::litVertex() {
  return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uUvOffset;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec4 vShadowPos;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv + uUvOffset;
  vColor = aColor;
  vShadowPos = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";
}

// Works in linear colour throughout: texture, material and vertex colour are multiplied, sun,
// ambient, sky reflection and up to four further lights are added, then fog, and toScreen comes
// last. Fogging after toScreen would blend a linear fog colour into display values. uSunDir and
// the direction of a w = 0 light must have unit length, since neither is normalised here.
std::string ShaderSources::litFragment(int shadowFilter) {
  // The filter is compiled in: a software rasteriser runs both sides of a branch on a uniform.
  std::string source = "#define SHADOW_FILTER ";
  // Clamped so that exactly one digit is written: -1 gives 0 and 7 gives 2. The #if tests in
  // sunVisibility know only these three values.
  source += char('0' + (shadowFilter < 0 ? 0 : shadowFilter > 2 ? 2 : shadowFilter));
  source += '\n';
  // GLSL needs functions declared before use, so the shared helpers go ahead of the body that
  // calls them.
  source += kCommon;
  // Points outside the shadow box count as sunlit. The bias grows as the sun grazes the surface,
  // from 1x uShadowBias at ndl = 1 towards 3x at ndl = 0. Smoothness 0 gives a highlight exponent
  // of 2, smoothness 1 gives 2048. A point light at half its range has r = 0.5, x = 0.75 and fade
  // = 0.5625, and reaches exactly zero at its range. Back faces flip the normal, so both sides of
  // a thin surface are lit.
  return source + R"(
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uMetallic;
uniform float uSmoothness;
uniform int uLit;            // 0: colour and texture only
uniform int uBlend;          // 1: keep the alpha (transparent materials)
uniform sampler2D uTexture;
uniform vec3 uSunDir;        // direction the light travels
uniform vec3 uSunColor;      // colour times intensity
uniform float uAmbient;
uniform int uShadows;        // 1: this surface receives shadows
uniform float uShadowStrength;
uniform float uShadowTexel;  // 1 / map size
uniform float uShadowBias;
uniform highp sampler2DShadow uShadowMap;
// Lights other than the sun, without shadows: xyz the position (w = 1, a point light) or the
// direction the light travels (w = 0); colour times intensity; a point light's range.
uniform int uLightCount;
uniform vec4 uLightPos[4];
uniform vec3 uLightColor[4];
uniform float uLightRange[4];
uniform float uOpacity;      // < 1: a mirroring surface lets the image under it show
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vShadowPos;
layout(location = 0) out vec4 fragColor;

float sunVisibility(float ndl) {
#if SHADOW_FILTER == 0
  return 1.0;
#else
  if (uShadows == 0) return 1.0;
  vec3 p = vShadowPos.xyz / vShadowPos.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = uShadowBias * (1.0 + 2.0 * (1.0 - ndl));
  float lit;
#if SHADOW_FILTER == 2
  // A 3x3 grid of filtered (2x2) compares, 1.5 texels apart: wide, smooth penumbrae.
  lit = 0.0;
  float o = uShadowTexel * 1.5;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(uShadowMap, vec3(p.xy + vec2(float(x), float(y)) * o, p.z - bias));
  lit /= 9.0;
#else
  // Four taps of the filtered (2x2) compare: soft edges at a quarter of a 3x3 grid's cost.
  vec2 o = vec2(uShadowTexel * 0.75);
  lit = 0.25 * (texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), p.z - bias)) +
                texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), p.z - bias)));
#endif
  return mix(1.0, lit, uShadowStrength);
#endif
}

void main() {
  vec4 base = uColor * texture(uTexture, vUv) * vColor;
  base.rgb = toLinear(base.rgb);
  vec3 color;
  if (uLit == 0) {
    color = base.rgb + toLinear(uEmission);
  } else {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 v = normalize(uCameraPos - vWorldPos);
    vec3 l = -uSunDir;
    float ndl = max(dot(n, l), 0.0);
    float sun = ndl > 0.0 ? sunVisibility(ndl) : 1.0;
    vec3 diffuse = base.rgb * (1.0 - uMetallic);
    vec3 f0 = mix(vec3(0.04), base.rgb, uMetallic);
    float gloss = exp2(10.0 * uSmoothness + 1.0);
    vec3 h = normalize(l + v);
    float spec = pow(max(dot(n, h), 0.0), gloss) * (gloss + 8.0) / 25.0;
    float nv = max(dot(n, v), 0.0);
    vec3 fresnel = f0 + (vec3(1.0) - f0) * pow(1.0 - nv, 5.0) * uSmoothness;
    // Ambient from the sky above and the ground below; reflections of the sky.
    vec3 ambient = mix(uGround, mix(uSkyHorizon, uSkyTop, 0.5), n.y * 0.5 + 0.5) * uAmbient;
    vec3 reflection = skyColor(reflect(-v, n)) * uAmbient;
    color = diffuse * (ambient * 0.85 + uSunColor * ndl * sun)
          + f0 * spec * uSunColor * ndl * sun
          + reflection * fresnel * (0.25 + 0.75 * uSmoothness)
          + toLinear(uEmission);
    for (int i = 0; i < 4; ++i) {
      if (i >= uLightCount) break;
      vec3 toLight = -uLightPos[i].xyz;
      float fade = 1.0;
      if (uLightPos[i].w > 0.5) {
        vec3 d = uLightPos[i].xyz - vWorldPos;
        float dist = length(d);
        toLight = d / max(dist, 1e-4);
        float r = dist / uLightRange[i];
        float x = clamp(1.0 - r * r, 0.0, 1.0);
        fade = x * x;
      }
      float nl = max(dot(n, toLight), 0.0);
      vec3 hl = normalize(toLight + v);
      float sl = pow(max(dot(n, hl), 0.0), gloss) * (gloss + 8.0) / 25.0;
      color += (diffuse + f0 * sl) * nl * fade * uLightColor[i];
    }
  }
  color = applyFog(color, vWorldPos);
  fragColor = vec4(toScreen(color), uBlend == 1 ? base.a * uOpacity : uOpacity);
}
)";
}

// Must transform positions just as litVertex does for vShadowPos, with the same uModel and
// uLightViewProj; otherwise the stored depths no longer line up with the look-ups and shadows
// shift.
std::string ShaderSources::depthVertex() {
  return R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";
}

// The depth comes from gl_Position through the rasteriser; the constant colour carries no
// information.
std::string ShaderSources::depthFragment() {
  return R"(
layout(location = 0) out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";
}

// Uses no vertex attributes, only gl_VertexID, so it is drawn as three vertices. IDs 0, 1 and 2
// give the corners (-1,-1), (3,-1) and (-1,3), which cover the whole screen without a diagonal
// seam. With z = w = 1 the sky lies at the far plane, so over a depth buffer cleared to 1 the
// depth test must accept equal values.
std::string ShaderSources::skyVertex() {
  return R"(
uniform mat4 uInvViewProj;
out vec3 vFar;
void main() {
  // One triangle that covers the screen.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = uInvViewProj * vec4(p, 1.0, 1.0);
  vFar = far.xyz / far.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";
}

// The view direction runs from the camera to the far-plane point. With uFogOn = 1 the haze is
// complete at the horizon and falls to about 37% at dir.y = 0.1. For uSunSize = 1 the disc is full
// within 0.009 radians of the sun's centre and gone beyond 0.012. The sun is added after the haze,
// so haze does not dim it; size 0 skips disc and glow, and with them the division by uSunSize.
std::string ShaderSources::skyFragment() {
  return std::string(kCommon) + R"(
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform float uFogOn;
in vec3 vFar;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 dir = normalize(vFar - uCameraPos);
  vec3 color = skyColor(dir);
  // Haze: the sky near the horizon takes the fog colour, so fogged land meets it.
  color = mix(color, uFogColor, uFogOn * exp(-abs(dir.y) * 10.0));
  float c = dot(dir, -uSunDir);
  if (uSunSize > 0.0) {
    float disc = smoothstep(cos(0.012 * uSunSize), cos(0.009 * uSunSize), c);
    float glow = pow(max(c, 0.0), 180.0 / uSunSize) * 0.6 + pow(max(c, 0.0), 12.0) * 0.12;
    color += uSunColor * (disc * 6.0 + glow);
  }
  fragColor = vec4(toScreen(color), 1.0);
}
)";
}

// Positions arrive in world space, so there is no model matrix, and location 1 is left out because
// sprites are not lit.
std::string ShaderSources::spriteVertex() {
  return R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec2 vUv;
out vec4 vColor;
void main() {
  vWorldPos = aPosition;
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";
}

// A soft sprite fades with the square of the distance to its rim: alpha is multiplied by 1.6 at
// the centre, 0.4 at r = 0.5 and 0 from r = 1 on, which cuts off the quad's corners. The colour is
// already multiplied by alpha, so the blend's source factor must be one. Only the alpha output is
// capped at 1; the colour keeps the larger factor, so dense centres come out brighter.
std::string ShaderSources::spriteFragment() {
  return std::string(kCommon) + R"(
uniform int uSoft;   // 1: round soft sprite (particles); 0: plain ribbon
in vec3 vWorldPos;
in vec2 vUv;
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  float a = vColor.a;
  if (uSoft == 1) {
    float r = length(vUv * 2.0 - 1.0);
    a *= clamp(1.0 - r, 0.0, 1.0) * clamp(1.0 - r, 0.0, 1.0) * 1.6;
  }
  if (a <= 0.003) discard;
  vec3 color = toScreen(applyFog(toLinear(vColor.rgb), vWorldPos));
  fragColor = vec4(color * a, min(a, 1.0));   // premultiplied alpha
}
)";
}

}  // namespace racer

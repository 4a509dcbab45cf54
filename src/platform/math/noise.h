#pragma once
// Smooth pseudo-random noise for procedural wobble (camera shake, wind, grass).

namespace racer {

/// 2-D Perlin gradient noise in [0, 1], mean about 0.5. Continuous in x and
/// y, identical for identical input, and not constant on integer grid lines:
/// perlinNoise(t, 0) and perlinNoise(n, m) for integers still vary. Features
/// are about one unit across; the pattern repeats every 256 units.
float perlinNoise(float x, float y);

}  // namespace racer

// Checks a screenshot of a scene against the scene itself: the picture is not blank, has
// sky above the horizon, and each coloured object shows its colour where the scene's main
// camera projects it.
//   render_screenshot_check FILE.png SCENE
#include <cstdio>
#include <set>
#include <string>

#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/startup/standard_engine.h"

using namespace racer;

namespace {

// Both tallies are changed only by expect(); failures decides the exit status at the end of main.
int failures = 0;
int passes = 0;

// Counts the result and carries on, so one run can report several failures; a caller that cannot
// continue has to return by itself, as main does for a null camera.
void expect(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  (ok ? passes : failures)++;
}

struct Rgb {
  int r, g, b;
};

// Mean colour of a small square around (x, y), y measured from the bottom.
Rgb sample(const Image& image, float fx, float fy) {
  // Image rows count from the top while fy counts from the bottom, hence the flip: in a picture
  // 200 rows high, fy = 0.75 gives row 50.
  const int cx = int(fx * float(image.width())), cy = int((1.0f - fy) * float(image.height()));
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) {
      // Near an edge the 5 by 5 square is clipped, and n counts only the pixels inside, so the
      // mean is not darkened.
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      const uint8_t* p = image.pixel(x, y);
      r += p[0], g += p[1], b += p[2], ++n;
    }
  if (n == 0) return {0, 0, 0};
  return {int(r / n), int(g / n), int(b / n)};
}

// Which channel dominates a material colour ('r', 'g', 'b', 'y' for red + green, 0 for none).
char dominant(const Color& c) {
  // Yellow needs its own test: for (0.9, 0.8, 0.1) neither red nor green is twice the other, so
  // the ratio tests below would miss it.
  if (c.r > 0.6f && c.g > 0.6f && c.b < 0.3f) return 'y';
  if (c.r > 2 * c.g && c.r > 2 * c.b) return 'r';
  if (c.g > 2 * c.r && c.g > 2 * c.b) return 'g';
  if (c.b > 2 * c.r && c.b > 2 * c.g) return 'b';
  return 0;
}

// Compares channels by their differences on the 0..255 scale, not with the material's exact
// colour, so a shaded red such as (90, 40, 30) still counts as red.
bool shows(char kind, const Rgb& p) {
  switch (kind) {
    case 'r': return p.r > p.g + 40 && p.r > p.b + 40;
    case 'g': return p.g > p.r + 30 && p.g > p.b + 30;
    case 'b': return p.b > p.r + 40 && p.b > p.g + 20;
    case 'y': return p.r > p.b + 50 && p.g > p.b + 40;
    default: return true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: render_screenshot_check FILE.png SCENE\n");
    return 2;
  }
  auto loaded = Image::loadPng(argv[1]);
  if (!loaded) {
    std::printf("FAILED: %s\n", loaded.message().c_str());
    return 1;
  }
  const Image& image = loaded.value();
  expect(image.width() > 0 && image.height() > 0, "the screenshot has pixels");

  std::set<uint32_t> colours;
  for (int y = 0; y < image.height(); y += 3)
    for (int x = 0; x < image.width(); x += 3) {
      const uint8_t* p = image.pixel(x, y);
      colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  expect(colours.size() > 200, "the picture is not one colour (" + std::to_string(colours.size()) +
                                   " colours)");

  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  if (Status s = engine.loadSceneNow(argv[2]); !s) {
    std::printf("FAILED: %s\n", s.message().c_str());
    return 1;
  }
  engine.step();
  Camera* camera = Camera::main(engine.scene());
  expect(camera != nullptr, "the scene has a main camera");
  if (!camera) return 1;
  // Must come before the projections below: with an aspect other than the picture's, points away
  // from the centre would land at the wrong x.
  camera->setAspect(float(image.width()) / float(image.height()));

  const Rgb top = sample(image, 0.5f, 0.97f);
  expect(top.b > top.r && top.b >= top.g, "sky at the top of the picture");

  int checked = 0;
  for (MeshRenderer* r : engine.scene().findComponents<MeshRenderer>()) {
    const Material* m = r->sharedMaterial(0);
    const char kind = m ? dominant(m->color()) : 0;
    // Grey, white and missing materials give no colour to look for.
    if (!kind) continue;
    const Vec3 at = camera->worldToViewportPoint(r->transform().position());
    // z is the distance in front of the camera, so zero or less lies behind it; the 5% margin
    // keeps samples away from the picture's border.
    if (at.z <= 0 || at.z > 30 || at.x < 0.05f || at.x > 0.95f || at.y < 0.05f || at.y > 0.95f)
      continue;  // off screen or far in the fog
    const Rgb p = sample(image, at.x, at.y);
    expect(shows(kind, p), r->gameObject().name() + " shows its colour at (" +
                               std::to_string(at.x) + ", " + std::to_string(at.y) + "): rgb " +
                               std::to_string(p.r) + " " + std::to_string(p.g) + " " +
                               std::to_string(p.b));
    ++checked;
  }
  // Without this, a scene whose objects were all skipped would pass with nothing compared.
  expect(checked >= 3, "at least three coloured objects were checked (" + std::to_string(checked) + ")");
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}

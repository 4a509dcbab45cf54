// Checks a screenshot of the MirrorTest scene: the rear-view mirror at the top of the screen
// shows what lies behind the car, mirrored as a mirror shows it — the red box on the car's left
// in the mirror's left half, the blue one on its right in the right half — and the window's own
// view, looking ahead, shows neither.
//   mirror_screenshot_check FILE.png
#include <cstdio>
#include <string>

#include "game/game_registry.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/scene/game_object.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/ui_system.h"
#include "presentation/rear_view_mirror.h"

using namespace racer;

namespace {

int failures = 0, passes = 0;

void expect(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  (ok ? passes : failures)++;
}

struct Rgb {
  int r, g, b;
  std::string str() const { return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b); }
};

// Mean colour of a small square around pixel (x, y) from the top-left.
Rgb sample(const Image& image, int cx, int cy) {
  long r = 0, g = 0, b = 0, n = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) {
      if (x < 0 || y < 0 || x >= image.width() || y >= image.height()) continue;
      const uint8_t* p = image.pixel(x, y);
      r += p[0], g += p[1], b += p[2], ++n;
    }
  return n ? Rgb{int(r / n), int(g / n), int(b / n)} : Rgb{0, 0, 0};
}

bool red(const Rgb& p) { return p.r > p.g + 60 && p.r > p.b + 50; }
bool blue(const Rgb& p) { return p.b > p.r + 60 && p.b > p.g + 45; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: mirror_screenshot_check FILE.png\n");
    return 2;
  }
  auto loaded = Image::loadPng(argv[1]);
  if (!loaded) {
    std::printf("FAILED: %s\n", loaded.message().c_str());
    return 1;
  }
  const Image& image = loaded.value();

  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  if (Status s = engine.loadSceneNow("MirrorTest"); !s) {
    std::printf("FAILED: %s\n", s.message().c_str());
    return 1;
  }
  UiSystem::get().setScreenSize({float(image.width()), float(image.height())});
  for (int i = 0; i < 3; ++i) engine.step();
  Scene& scene = engine.scene();
  GameObject* glassObject = scene.find("Rear View Mirror Glass");
  GameObject* mirrorObject = scene.find("Rear Mirror Camera");
  expect(glassObject && mirrorObject, "the scene has its mirror glass and mirror camera");
  if (!glassObject || !mirrorObject) return 1;
  expect(mirrorObject->getComponent<RearViewMirror>()->showing(), "the mirror shows on this quality level");
  Camera& mirror = *mirrorObject->getComponent<Camera>();
  const auto glassRect = UiSystem::get().screenRect(*glassObject);
  expect(glassRect.has_value(), "the glass has a place on screen");
  if (!glassRect) return 1;
  // Pixels of the glass from the top-left, as in the picture.
  const float gx = glassRect->x, gy = float(image.height()) - glassRect->y - glassRect->height;
  const float gw = glassRect->width, gh = glassRect->height;
  mirror.setAspect(gw / gh);
  mirror.firePreCull();  // its FlipUV mirrors the projection, as before each drawing

  auto inGlass = [&](const Vec3& world) {
    const Vec3 v = mirror.worldToViewportPoint(world);
    return std::pair<int, int>{int(gx + v.x * gw), int(gy + (1.0f - v.y) * gh)};
  };
  const Vec3 redAt = scene.find("Red Box")->transform().position();
  const Vec3 blueAt = scene.find("Blue Box")->transform().position();
  const auto [rx, ry] = inGlass(redAt);
  const auto [bx, by] = inGlass(blueAt);
  expect(rx < int(gx + gw * 0.5f), "the red box, on the car's left behind it, is in the mirror's left half");
  expect(bx > int(gx + gw * 0.5f), "the blue box, on the car's right behind it, is in the mirror's right half");
  const Rgb redPixel = sample(image, rx, ry), bluePixel = sample(image, bx, by);
  expect(red(redPixel), "the mirror shows red where the red box is: rgb " + redPixel.str());
  expect(blue(bluePixel), "the mirror shows blue where the blue box is: rgb " + bluePixel.str());
  // Unmirrored, each would sit where the other one shows.
  const Rgb swappedRed = sample(image, int(2 * gx + gw) - rx, ry);
  expect(!red(swappedRed), "no red at the unmirrored place: rgb " + swappedRed.str());
  const Rgb sky = sample(image, int(gx + gw * 0.5f), int(gy + gh * 0.12f));
  expect(sky.b > sky.r, "sky in the top of the mirror: rgb " + sky.str());

  // The window's view ahead: no red or blue below the mirror.
  int coloured = 0;
  for (int y = int(gy + gh) + 20; y < image.height(); y += 8)
    for (int x = 0; x < image.width(); x += 8) coloured += red(sample(image, x, y)) || blue(sample(image, x, y));
  expect(coloured == 0, "the view ahead shows neither box (" + std::to_string(coloured) + " samples)");
  std::printf("%d passed, %d failed\n", passes, failures);
  return failures == 0 ? 0 : 1;
}

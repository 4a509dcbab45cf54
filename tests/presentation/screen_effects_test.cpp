// The small screen behaviours: fades, sliding and tilting panels, the timed overlay, the
// switch-off, the overhead follower and the mirrored camera, each on a small scene.
#include <gtest/gtest.h>

#include <cmath>

#include "game/game_registry.h"
#include "platform/startup/standard_engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "presentation/alpha_fade.h"
#include "presentation/disable_object_after.h"
#include "presentation/fade_texture_out.h"
#include "presentation/flip_uv.h"
#include "presentation/follow_target.h"
#include "presentation/slide_in.h"
#include "presentation/tilt_window.h"

namespace racer {
namespace {

// Members are initialised in declaration order, so the engine must stay first: the scene is made
// by it, and the constructor body then builds the canvas inside that scene.
struct ScreenEffects : ::testing::Test {
  StandardEngine engine{[] {
    // Runs inside the lambda that supplies the config, so the game's types are registered before
    // the engine is constructed.
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Effects");
  UiSystem& ui = UiSystem::get();
  GameObject* canvas = nullptr;

  ScreenEffects() {
    // The slide, tilt and overlay tests work out their expected numbers from this size; a quarter
    // of the width is 320 px, for example.
    ui.setScreenSize({1280.0f, 720.0f});
    canvas = &scene.createObject("Canvas");
    canvas->addComponent<RectTransform>();
    canvas->addComponent<Canvas>();
  }
  // The panel comes back active. A test whose component acts on activation switches it off first,
  // sets the component's fields, then switches it on.
  GameObject& panel(const char* name, Vec2 position = {}) {
    GameObject& o = scene.createObject(name, canvas);
    auto& r = o.addComponent<RectTransform>();
    r.anchoredPosition = position;
    r.sizeDelta = {400, 300};
    return o;
  }
  // The tests count one step as 0.02 s, so 24 frames stand for 0.48 s and 199 for 3.98 s.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

// The expected values follow from a step of fillRate / 1000 per frame: a rate of 20 adds 0.02,
// which takes the authored 0.6 to 0.62.
TEST_F(ScreenEffects, AlphaFadeAddsItsRatePerFrameFromAlmostClear) {
  GameObject& window = panel("Window");
  auto& image = window.addComponent<UiImage>();
  image.color = {0.2f, 0.3f, 0.4f, 0.6f};
  // Switched off while the fade is added and filled in, so that the activation below is the first
  // one it sees and the one skipFirst applies to.
  window.setActive(false);
  auto& fade = window.addComponent<AlphaFade>();
  fade.alphaImage = &image;
  fade.fillRate = 20;
  fade.skipFirst = true;

  // The skipped first activation leaves the authored alpha, which still grows each frame.
  window.setActive(true);
  EXPECT_FLOAT_EQ(image.color.a, 0.6f);
  frames(1);
  EXPECT_NEAR(image.color.a, 0.62f, 1e-5f);
  // Every later activation starts again from 0.001, colour kept, and is opaque in 50 frames.
  window.setActive(false);
  window.setActive(true);
  EXPECT_FLOAT_EQ(image.color.a, 0.001f);
  EXPECT_FLOAT_EQ(image.color.r, 0.2f);
  // 0.001 + 49 × 0.02 = 0.981 is still short of opaque; the fiftieth step reaches 1.001.
  frames(49);
  EXPECT_LT(image.color.a, 1.0f);
  frames(1);
  EXPECT_GE(image.color.a, 1.0f);
  frames(10);
  EXPECT_NEAR(image.color.a, 1.201f, 1e-4f);  // no upper clamp
  fade.fillRate = -50;                         // a negative rate fades out
  // Two steps of -0.05 bring 1.201 down to 1.101.
  frames(2);
  EXPECT_NEAR(image.color.a, 1.101f, 1e-4f);
}

TEST_F(ScreenEffects, AlphaFadeWithoutAnImageWarnsOnceAndDoesNothing) {
  LogCapture log;
  GameObject& o = panel("Lonely");
  o.addComponent<AlphaFade>();
  frames(3);
  // A new activation is another occasion to warn, yet the count below must stay at one.
  o.setActive(false);
  o.setActive(true);
  frames(2);
  int warnings = 0;
  // The comparison adds 0 or 1, so the sum is the number of log lines that name this object.
  for (const auto& line : log.lines()) warnings += line.message.find("AlphaFade on 'Lonely'") != std::string::npos;
  EXPECT_EQ(warnings, 1);
}

TEST_F(ScreenEffects, SlideInStartsOffItsOwnEdgeAndEasesToRest) {
  struct Case {
    SlideIn::SlideType type;
    Vec2 rest;
    Vec2 start;   // on a 1280 × 720 screen
    Vec2 closed;  // the target after closeWindow
  };
  // Bottom and left start at minus the screen size minus the rest coordinate, top and right at the
  // size plus it: resting at y 50, a panel from the bottom starts at -720 - 50 = -770. The other
  // axis keeps its rest value. Closing sends both vertical types to y 900, and the horizontal ones
  // to x -1600 or 1600.
  const Case cases[] = {
      {SlideIn::SlideType::FromBottom, {0, 0}, {0, -720}, {0, 900}},
      {SlideIn::SlideType::FromBottom, {20, 50}, {20, -770}, {20, 900}},
      {SlideIn::SlideType::FromTop, {0, 50}, {0, 770}, {0, 900}},
      {SlideIn::SlideType::FromLeft, {-100, 0}, {-1180, 0}, {-1600, 0}},
      {SlideIn::SlideType::FromRight, {100, 10}, {1380, 10}, {1600, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " rest " << c.rest.x << "," << c.rest.y);
    GameObject& o = panel("Panel", c.rest);
    // Activation reads the slide type to place the panel, so the fields have to be set while it is
    // off.
    o.setActive(false);
    auto& slide = o.addComponent<SlideIn>();
    slide.slideType = c.type;
    slide.smooth = 0.5f;  // SmoothStep of 0.5 is 0.5: half the way each frame
    o.setActive(true);
    auto& rect = *o.getComponent<RectTransform>();
    // No frame has run yet: activation alone must put the panel at its start, or it would show at
    // rest first.
    EXPECT_EQ(rect.anchoredPosition, c.start);
    frames(1);
    const Vec2 halfway = (c.start + c.rest) * 0.5f;
    EXPECT_NEAR(rect.anchoredPosition.x, halfway.x, 1e-3f);
    EXPECT_NEAR(rect.anchoredPosition.y, halfway.y, 1e-3f);
    // Each frame halves what is left, so even the longest way here, 1280 px, is far below the
    // tolerance after 31 frames.
    frames(30);
    EXPECT_NEAR(Vec2::distance(rect.anchoredPosition, c.rest), 0.0f, 1e-3f);

    slide.closeWindow();
    EXPECT_EQ(slide.target(), c.closed);
    slide.smooth = 1.0f;  // one frame
    frames(1);
    EXPECT_EQ(rect.anchoredPosition, c.closed);
    // Opened again it slides back to where it rests, not to the closed place.
    o.setActive(false);
    o.setActive(true);
    EXPECT_EQ(slide.target(), c.rest);
    // smooth is still 1 from the closing step, so a single frame covers the whole way back.
    frames(1);
    EXPECT_EQ(rect.anchoredPosition, c.rest);
    // Removed at once so that the next case does not share the scene with this panel.
    scene.destroyImmediate(o);
  }
}

// The lean is measured relative to a start rotation that is not zero, which shows that the tilt is
// added to the authored rotation instead of replacing it.
TEST_F(ScreenEffects, TiltWindowLeansTowardsThePointerWithinItsRange) {
  GameObject& o = panel("Info Panel");
  o.transform().setLocalRotation(Quat::euler(0, 20, 0));  // its start rotation
  auto& tilt = o.addComponent<TiltWindow>();
  Input& input = Input::get();
  struct Case {
    Vec2 pointer;
    float yaw, pitch;  // of the lean once settled (degrees)
  };
  // The pointer's distance from the centre is divided by half the screen and held to -1..1, then
  // scaled by the range: x 960 gives 320 / 640 = 0.5, hence 2.5 of 5 degrees. A pointer above the
  // middle gives a negative pitch.
  const Case cases[] = {
      {{640, 360}, 0, 0},      // the middle: back to the start rotation
      {{1280, 720}, 5, -3},    // top-right corner: the defaults at most
      {{0, 0}, -5, 3},         // bottom-left
      {{5000, 360}, 5, 0},     // beyond the edge: clamped
      {{960, 360}, 2.5f, 0},   // half way to the right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "pointer " << c.pointer.x << "," << c.pointer.y);
    input.setMousePosition(c.pointer);
    // Three seconds, enough for the smoothing to settle within a hundredth of a degree.
    frames(150);
    // Undoing the start rotation from the left leaves the lean by itself.
    const Quat lean = Quat::inverse(Quat::euler(0, 20, 0)) * o.transform().localRotation();
    const Vec3 e = lean.eulerAngles();
    // Brings angles above 180 into the signed range, so that 357 compares as -3.
    auto wrap = [](float a) { return a > 180 ? a - 360 : a; };
    EXPECT_NEAR(wrap(e.y), c.yaw, 1e-2f);
    EXPECT_NEAR(wrap(e.x), c.pitch, 1e-2f);
    EXPECT_NEAR(wrap(e.z), 0.0f, 1e-2f);
  }
  // The lean is smoothed: one frame after a jump it has moved only part of the way.
  input.setMousePosition({1280, 360});
  frames(1);
  // The last case settled at offset 0.5 and the target is now 1, so a value under 0.6 shows that
  // the panel did not jump there.
  EXPECT_GT(tilt.offset().x, 0.4f);
  EXPECT_LT(tilt.offset().x, 0.6f);
}

TEST_F(ScreenEffects, TheOverlayDrawsFadingAndGoesAfterItsLifetimeWhateverItsAlpha) {
  for (float speed : {0.05f, 0.0f}) {  // the defaults, and one that never fades
    SCOPED_TRACE(speed);
    GameObject& o = scene.createObject("Name Card");
    auto& card = o.addComponent<FadeTextureOut>();
    card.fadeOutTexture = "Missing Card";  // draws nothing, still goes
    card.fadeSpeed = speed;
    card.positionX = 0.25f;
    card.positionY = 0.1f;
    card.width = 0.5f;
    card.height = 0.2f;
    // Tells whether the object still exists. `card` must not be touched once it is gone, which is
    // why alpha is read before the last frames.
    const Ref<GameObject> ref(&o);
    frames(199);  // 3.98 s
    ASSERT_TRUE(ref.isSet());
    EXPECT_LE(card.alpha(), speed > 0 ? 0.99f : 1.0f);
    frames(3);  // 4 s after its first frame
    EXPECT_FALSE(ref.isSet());
  }
}

TEST_F(ScreenEffects, TheOverlayDrawsItsTextureInPixelsAtItsDepth) {
  GameObject& o = scene.createObject("Name Card");
  auto& card = o.addComponent<FadeTextureOut>();
  card.fadeOutTexture = "RenderTest Card";
  // Stored under the name given in fadeOutTexture; the overlay finds its picture by that name when
  // it draws.
  engine.assets().add("RenderTest Card", std::make_unique<Texture>(Image(8, 4)));
  card.positionX = 0.25f;
  card.positionY = 0.1f;
  card.width = 0.5f;
  card.height = 0.2f;
  card.fadeSpeed = 1.0f;
  frames(1);
  const auto& draws = ui.immediateGui().draws();
  // The frame raises two GUI events, but one draw is recorded; the second event shows up only in
  // the alpha.
  ASSERT_EQ(draws.size(), 1u);
  // The fractions are scaled by the screen: 0.25 × 1280, 0.1 × 720, 0.5 × 1280 and 0.2 × 720. The
  // texture's own 8 × 4 size plays no part.
  EXPECT_EQ(draws[0].rect, (Rect{320, 72, 640, 144}));
  EXPECT_EQ(draws[0].depth, -1000);
  EXPECT_EQ(draws[0].texture, "RenderTest Card");
  // Each GUI event of the frame took a step of fadeSpeed × frame time (Layout and Repaint).
  EXPECT_NEAR(draws[0].color.a, 1.0f - 2 * 0.02f, 1e-5f);
  EXPECT_FLOAT_EQ(draws[0].color.r, 1.0f);
}

TEST_F(ScreenEffects, DisableObjectAfterSwitchesOffAfterEachActivation) {
  GameObject& label = panel("GO Label");
  label.setActive(false);
  label.addComponent<DisableObjectAfter>().waitTime = 0.5f;
  // The second round shows that the wait starts afresh with each activation: still on after 0.48
  // s, off by 0.52 s.
  for (int round = 0; round < 2; ++round) {
    label.setActive(true);
    frames(24);  // 0.48 s
    EXPECT_TRUE(label.activeSelf()) << round;
    frames(2);
    EXPECT_FALSE(label.activeSelf()) << round;
  }
}

TEST_F(ScreenEffects, FollowTargetFindsThePlayerByNameAndHangsAboveLookingDown) {
  // A decoy that carries the tag but another name, placed far away so that following it would fail
  // the position check too.
  GameObject& tagged = scene.createObject("Opponent");
  tagged.setTag("Player");
  tagged.transform().setPosition({50, 0, 50});
  GameObject& player = scene.createObject("Player");
  player.transform().setPosition({3, 1, -4});
  // A displaced parent: unless the camera leaves it and is placed in world space, its offset of
  // 100 would show in the result.
  GameObject& rig = scene.createObject("Rig");
  rig.transform().setPosition({100, 0, 0});
  GameObject& overhead = scene.createObject("Overhead Camera", &rig);
  overhead.transform().setLocalPosition({1, 2, 3});
  auto& follow = overhead.addComponent<FollowTarget>();
  follow.autoTargetPlayer = true;
  frames(1);
  EXPECT_EQ(follow.target.get(), &player);  // by name, not by tag
  EXPECT_EQ(overhead.transform().parent(), nullptr);
  // The default offset is 7.5 straight up, so a player at y 1 puts the camera at y 8.5.
  EXPECT_NEAR(Vec3::distance(overhead.transform().position(), Vec3{3, 8.5f, -4}), 0.0f, 1e-4f);
  EXPECT_NEAR(Vec3::distance(overhead.transform().forward(), Vec3::down()), 0.0f, 1e-4f);
  EXPECT_GT(overhead.transform().up().z, 0.99f);  // north up
  player.transform().setPosition({10, 0, 0});
  // One frame is enough to arrive, as the follower does not ease towards its target.
  frames(1);
  EXPECT_NEAR(Vec3::distance(overhead.transform().position(), Vec3{10, 7.5f, 0}), 0.0f, 1e-4f);
}

TEST_F(ScreenEffects, FollowTargetWithoutAPlayerWarnsAndStays) {
  LogCapture log;
  GameObject& overhead = scene.createObject("Overhead Camera");
  overhead.transform().setPosition({1, 2, 3});
  overhead.addComponent<FollowTarget>().autoTargetPlayer = true;
  frames(3);
  EXPECT_TRUE(log.contains("there is no object named 'Player' to follow"));
  EXPECT_EQ(overhead.transform().position(), (Vec3{1, 2, 3}));
}

TEST_F(ScreenEffects, FlipUvMirrorsOncePerFrameAndRestoresCulling) {
  GameObject& o = scene.createObject("Mirror Camera");
  o.transform().setPosition({0, 0, -10});
  auto& cam = o.addComponent<Camera>();
  cam.fieldOfView = 50.0f;
  auto& flip = o.addComponent<FlipUv>();
  flip.camera = &cam;
  // Taken before the first callback, as the unmirrored matrix each frame is compared with.
  const Mat4 derived = cam.derivedProjectionMatrix();
  for (int frame = 0; frame < 3; ++frame) {  // the renderer's calls, frame after frame
    cam.firePreCull();
    // The flip must start from the derived matrix each time. Applied to the previous frame's
    // result, two flips would cancel out and every second frame would be unmirrored.
    EXPECT_EQ(cam.projectionMatrix(), derived * Mat4::scale({-1, 1, 1})) << frame;
    EXPECT_LT(cam.worldToViewportPoint({2, 0, 0}).x, 0.5f);  // world right shows on the left
    cam.firePreRender();
    // Mirroring reverses the winding of triangles, so culling has to be inverted while this camera
    // draws, and put back afterwards so that later drawing is not affected.
    EXPECT_TRUE(cam.invertCulling());
    cam.firePostRender();
    EXPECT_FALSE(cam.invertCulling());
  }
  EXPECT_FLOAT_EQ(cam.fieldOfView, 50.0f);
  EXPECT_EQ(cam.derivedProjectionMatrix(), derived);
}

TEST_F(ScreenEffects, SceneFilesUseTheAuthoredNames) {
  // References go by object id: {"ref": 2} on the fade points at the object that holds it. The
  // null among the utility's objects must load as well.
  const char* doc = R"({"objects": [
    {"id": 1, "name": "Canvas", "components": [{"type": "RectTransform"}, {"type": "Canvas"}], "children": [
      {"id": 2, "name": "Window", "components": [{"type": "RectTransform"}, {"type": "Image"},
        {"type": "AlphaFade", "alphaImage": {"ref": 2}, "fillRate": 35, "skipFirst": true},
        {"type": "UI_SlideIn", "slideType": "FromRight", "smooth": 0.25},
        {"type": "TiltWindow", "range": [6, 4]},
        {"type": "Vek_DisableObjectAfter", "waitTime": 1.5}]}]},
    {"id": 3, "name": "Card", "components": [{"type": "Vek_FadeTextureOut", "fadeOutTexture": "Card",
      "fadeSpeed": 0.2, "lifeTimer": 5, "positionX": 0.1, "positionY": 0.2, "width": 0.3, "height": 0.4, "drawDepth": -5}]},
    {"id": 4, "name": "Overhead", "components": [{"type": "FollowTarget", "autoTargetPlayer": true, "offset": [0, 30, 0]},
      {"type": "Vek_Utility", "objects": [{"ref": 3}, null]}]},
    {"id": 5, "name": "Mirror", "components": [{"type": "Camera"}, {"type": "FlipUV", "_camera": {"ref": 5}, "_material": "Mirror"}]}
  ]})";
  Scene& loaded = engine.newScene("Authored");
  ASSERT_TRUE(loaded.loadObjects(nlohmann::json::parse(doc), "authored.json"));
  GameObject& window = *loaded.find("Window");
  EXPECT_EQ(window.getComponent<AlphaFade>()->fillRate, 35);
  EXPECT_EQ(window.getComponent<SlideIn>()->slideType, SlideIn::SlideType::FromRight);
  EXPECT_EQ(window.getComponent<TiltWindow>()->range, (Vec2{6, 4}));
  EXPECT_FLOAT_EQ(window.getComponent<DisableObjectAfter>()->waitTime, 1.5f);
  EXPECT_EQ(loaded.find("Card")->getComponent<FadeTextureOut>()->drawDepth, -5);
  EXPECT_EQ(loaded.find("Overhead")->getComponent<FollowTarget>()->offset, (Vec3{0, 30, 0}));
  GameObject& mirror = *loaded.find("Mirror");
  // The reference names object 5, and the typed field ends up with the Camera on that object.
  EXPECT_EQ(mirror.getComponent<FlipUv>()->camera.get(), mirror.getComponent<Camera>());
  // Written back under the same names and keys.
  const std::string written = loaded.writeDocument().dump();
  // The quotes are part of each search, so a longer name that merely contains the key does not
  // count.
  for (const char* key : {"\"UI_SlideIn\"", "\"Vek_FadeTextureOut\"", "\"Vek_DisableObjectAfter\"", "\"Vek_Utility\"",
                          "\"FlipUV\"", "\"_camera\"", "\"_material\"", "\"skipFirst\"", "\"fadeOutTexture\""})
    EXPECT_NE(written.find(key), std::string::npos) << key;
}

}  // namespace
}  // namespace racer

/*
 * Checks how a camera maps world points to the screen, when it calls its listeners and which
 * camera counts as the main one. Points pass through the view matrix and then the projection
 * matrix into clip space, or through the camera's own viewport call. Other tests override those
 * matrices and reset them, fire the moments by hand and read their order from a string, or change
 * tags, depths and states between two lookups.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/camera.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

struct CameraFixture : ::testing::Test {
  // Members are built in the order they are declared, so the engine has to stay above the scene
  // reference that is taken from it.
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");

  Camera& makeCamera(const char* name, const Vec3& position, const Vec3& euler) {
    GameObject& o = scene.createObject(name);
    o.transform().setPosition(position);
    o.transform().setEulerAngles(euler);
    return o.addComponent<Camera>();
  }
  // Stops before the division by w, because the sign of w tells a point ahead from one behind and
  // the division would lose it: (1, 1, 1, 1) and (-1, -1, -1, -1) both divide to (1, 1, 1).
  static Vec4 clip(const Camera& c, const Vec3& world) {
    const Vec3 v = c.worldToCameraMatrix().multiplyPoint3x4(world);
    return c.projectionMatrix() * Vec4{v.x, v.y, v.z, 1.0f};
  }
  // Inside means that x, y and z each lie between -w and w. A negative w fails those comparisons
  // anyway, so the first test matters for w = 0, where a point of four zeros would pass the rest.
  static bool insideClip(const Vec4& p) {
    return p.w > 0 && std::fabs(p.x) <= p.w && std::fabs(p.y) <= p.w && std::fabs(p.z) <= p.w;
  }
};

struct Pose {
  Vec3 position;
  Vec3 euler;
};
const Pose kPoses[] = {
    {{0, 0, 0}, {0, 0, 0}},
    {{10, 2, -5}, {0, 90, 0}},
    {{-3, 8, 4}, {35, -120, 0}},
    {{1, 1, 1}, {-20, 200, 15}},
    {{0, 50, 0}, {89, 0, 0}},
};

TEST_F(CameraFixture, PointsInFrontLandInsideClipSpaceAndBehindOutside) {
  for (const Pose& pose : kPoses) {
    SCOPED_TRACE(testing::Message() << "pose at " << pose.position.x << "," << pose.position.y
                                    << "," << pose.position.z << " euler " << pose.euler.y);
    Camera& cam = makeCamera("Cam", pose.position, pose.euler);
    const Transform& t = cam.transform();
    EXPECT_TRUE(insideClip(clip(cam, t.position() + t.forward() * 10.0f)));
    EXPECT_TRUE(insideClip(clip(cam, t.position() + t.forward() * 10.0f + t.up() * 2.0f)));
    EXPECT_FALSE(insideClip(clip(cam, t.position() - t.forward() * 10.0f)));
    EXPECT_LT(clip(cam, t.position() - t.forward() * 10.0f).w, 0.0f);
    // Beyond the far plane and nearer than the near plane.
    EXPECT_FALSE(insideClip(clip(cam, t.position() + t.forward() * (cam.farClipPlane + 1.0f))));
    EXPECT_FALSE(insideClip(clip(cam, t.position() + t.forward() * (cam.nearClipPlane * 0.5f))));
    // The view matrix puts the camera at the origin with its axes on view x, y, z.
    const Mat4 view = cam.worldToCameraMatrix();
    EXPECT_NEAR(view.multiplyPoint3x4(t.position()).length(), 0.0f, 1e-4f);
    const Vec3 f = view.multiplyPoint3x4(t.position() + t.forward());
    const Vec3 r = view.multiplyPoint3x4(t.position() + t.right());
    const Vec3 u = view.multiplyPoint3x4(t.position() + t.up());
    EXPECT_NEAR(Vec3::distance(f, Vec3::forward()), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3::distance(r, Vec3::right()), 0.0f, 1e-4f);
    EXPECT_NEAR(Vec3::distance(u, Vec3::up()), 0.0f, 1e-4f);
    scene.destroyImmediate(cam.gameObject());
  }
}

TEST_F(CameraFixture, ViewportPointsFollowTheCamerasAxes) {
  Camera& cam = makeCamera("Cam", {0, 1, -10}, {0, 0, 0});
  const Vec3 ahead = cam.worldToViewportPoint({0, 1, 0});
  EXPECT_NEAR(ahead.x, 0.5f, 1e-5f);
  EXPECT_NEAR(ahead.y, 0.5f, 1e-5f);
  // The third value is the distance ahead in world units, not a depth from 0 to 1: from z = -10 to
  // z = 0 is 10.
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  EXPECT_GT(cam.worldToViewportPoint({2, 1, 0}).x, 0.5f);  // world +X shows on the right
  EXPECT_GT(cam.worldToViewportPoint({0, 3, 0}).y, 0.5f);  // world +Y shows at the top
  EXPECT_LT(cam.worldToViewportPoint({0, 1, -20}).z, 0.0f);
  // Near and far planes map to the ends of the depth range.
  auto ndcZ = [&](float d) {
    const Vec4 p = clip(cam, {0, 1, -10 + d});
    return p.z / p.w;
  };
  EXPECT_NEAR(ndcZ(cam.nearClipPlane), -1.0f, 1e-4f);
  EXPECT_NEAR(ndcZ(cam.farClipPlane), 1.0f, 1e-3f);
}

TEST_F(CameraFixture, AspectDecidesWhatFitsSideways) {
  Camera& cam = makeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  cam.fieldOfView = 60.0f;
  // 45 degrees to the side: outside a square view (30 degrees half-width), inside a
  // wide one (half-width atan(tan 30 * 2.2) = 51.8 degrees).
  const Vec3 side{1.0f, 0.0f, 1.0f};
  cam.setAspect(1.0f);
  EXPECT_FALSE(insideClip(clip(cam, side)));
  // x / w was 1 / tan 30 = 1.73 in the square view; the wider aspect divides it to 1.73 / 2.2 =
  // 0.79, under the limit of 1.
  cam.setAspect(2.2f);
  EXPECT_TRUE(insideClip(clip(cam, side)));
  cam.setAspect(0.0f);  // ignored
  EXPECT_FLOAT_EQ(cam.aspect(), 2.2f);
}

TEST_F(CameraFixture, ProjectionOverrideMirrorsUntilReset) {
  Camera& cam = makeCamera("Cam", {0, 0, -10}, {0, 0, 0});
  const Vec3 right{2, 0, 0};
  EXPECT_GT(cam.worldToViewportPoint(right).x, 0.5f);
  // The scale stands on the right, so it acts on the view-space point before the projection does:
  // x = 2 becomes -2 and shows on the left half.
  const Mat4 mirrored = cam.derivedProjectionMatrix() * Mat4::scale({-1, 1, 1});
  cam.setProjectionOverride(mirrored);
  EXPECT_LT(cam.worldToViewportPoint(right).x, 0.5f);
  // The new angle takes effect once the override is gone: the point at 2 / 10 = 0.2 then still
  // fits under tan 15 = 0.27.
  cam.fieldOfView = 30.0f;  // an override ignores the settings...
  EXPECT_EQ(cam.projectionMatrix(), mirrored);
  cam.resetProjectionMatrix();  // ...and a reset goes back to them
  EXPECT_EQ(cam.projectionMatrix(), cam.derivedProjectionMatrix());
  EXPECT_GT(cam.worldToViewportPoint(right).x, 0.5f);

  cam.setWorldToCameraOverride(Mat4::identity());
  EXPECT_NEAR(cam.worldToViewportPoint({0, 0, 5}).z, 5.0f, 1e-5f);
  cam.resetWorldToCameraMatrix();
  EXPECT_NEAR(cam.worldToViewportPoint({0, 0, 5}).z, 15.0f, 1e-4f);
}

TEST_F(CameraFixture, CallbacksRunInOrderAndCanBeRemoved) {
  Camera& cam = makeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  std::string calls;
  cam.addPreCullCallback([&](Camera&) { calls += "c"; });
  const int pre = cam.addPreRenderCallback([&](Camera&) { calls += "r"; });
  cam.addPostRenderCallback([&](Camera& c) {
    calls += "p";
    c.setInvertCulling(false);
  });
  // Throws in the same moment as the callback that adds the r; the p that follows shows that the
  // exception does not leave firePreRender.
  cam.addPreRenderCallback([](Camera&) { throw std::runtime_error("broken mirror"); });
  LogCapture log;
  cam.firePreCull();
  cam.firePreRender();
  cam.firePostRender();
  EXPECT_EQ(calls, "crp");
  EXPECT_TRUE(log.contains("broken mirror"));  // logged, not thrown
  cam.removeCallback(pre);
  // The throwing callback is still registered and runs again; the string stays the same because
  // the callback behind the id is gone.
  cam.firePreRender();
  EXPECT_EQ(calls, "crp");
}

// A behaviour on a camera's object that notes the camera's moments.
struct MomentProbe : Behaviour {
  std::string* calls = nullptr;
  char tag = '?';
  void onPreCull() override { *calls += std::string(1, tag) + "c"; }
  void onPreRender() override { *calls += std::string(1, tag) + "r"; }
  void onPostRender() override { *calls += std::string(1, tag) + "p"; }
};

TEST_F(CameraFixture, MomentsReachTheEnabledBehavioursOnTheCamerasObjectBeforeTheCallbacks) {
  Camera& cam = makeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  std::string calls;
  auto probe = [&](GameObject& o, char tag) -> MomentProbe& {
    auto& p = o.addComponent<MomentProbe>();
    p.calls = &calls;
    p.tag = tag;
    return p;
  };
  probe(cam.gameObject(), 'a');
  probe(cam.gameObject(), 'b').setEnabled(false);
  probe(scene.createObject("Elsewhere"), 'x');  // not on the camera's object
  cam.addPreCullCallback([&](Camera&) { calls += "|cb"; });
  cam.firePreCull();
  cam.firePreRender();
  cam.firePostRender();
  // Probe a writes ac before the callback adds |cb, then ar and ap follow. Probe b is disabled and
  // x sits on another object, so neither leaves a mark.
  EXPECT_EQ(calls, "ac|cbarap");
}

TEST_F(CameraFixture, MainCameraPrefersTheTagThenTheLowestDepth) {
  EXPECT_EQ(Camera::main(scene), nullptr);
  Camera& overlay = makeCamera("Overlay", {}, {});
  overlay.depth = 5;
  Camera& chase = makeCamera("Chase", {}, {});
  chase.depth = 1;
  EXPECT_EQ(Camera::main(scene), &chase);
  Camera& tagged = makeCamera("Tagged", {}, {});
  tagged.depth = 9;
  tagged.gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(), &tagged);
  tagged.setEnabled(false);
  EXPECT_EQ(Camera::main(scene), &chase);
  chase.gameObject().setActive(false);
  EXPECT_EQ(Camera::main(scene), &overlay);
  // A camera drawing into a texture (a mirror) is never the main camera.
  Camera& mirror = makeCamera("Mirror", {}, {});
  // With the lowest depth and the tag set below, this camera would win by either rule if its
  // texture did not rule it out.
  mirror.depth = -3;
  mirror.targetTexture = "Rear Mirror";
  mirror.gameObject().setTag("MainCamera");
  EXPECT_EQ(Camera::main(scene), &overlay);
}

}  // namespace
}  // namespace racer

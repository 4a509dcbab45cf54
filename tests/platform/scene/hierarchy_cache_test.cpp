// What objects remember between frames: activeInHierarchy, the world pose, and which
// components a lookup by type finds. Each must change the moment the hierarchy does.
#include <gtest/gtest.h>

#include "platform/math/math_io.h"
#include "platform/startup/standard_engine.h"
#include "probe.h"

namespace racer::test {
namespace {

/// A registered subclass of Probe, and one that was never registered.
class LoudProbe : public Probe {};
class StrayProbe : public Probe {};

struct HierarchyCache : ::testing::Test {
  HierarchyCache() {
    registerProbe();
    auto& r = TypeRegistry::instance();
    if (!r.find("LoudProbe")) r.add<LoudProbe>("LoudProbe");
    probeLog().clear();
  }
  StandardEngine engine{testConfig()};
  Scene& scene = engine.newScene("Test");
  GameObject& root = scene.createObject("root");
  GameObject& mid = scene.createObject("mid", &root);
  GameObject& leaf = scene.createObject("leaf", &mid);
  GameObject& other = scene.createObject("other");
};

TEST_F(HierarchyCache, ActiveInHierarchyFollowsEveryFlagAndParentChange) {
  struct Step {
    const char* what;
    std::function<void(HierarchyCache&)> change;
    bool root, mid, leaf;
  };
  const Step steps[] = {
      {"all active", [](HierarchyCache&) {}, true, true, true},
      {"root off hides everything below", [](HierarchyCache& f) { f.root.setActive(false); }, false,
       false, false},
      {"mid off under an inactive root", [](HierarchyCache& f) { f.mid.setActive(false); }, false,
       false, false},
      {"root on: mid is still off itself", [](HierarchyCache& f) { f.root.setActive(true); }, true,
       false, false},
      {"leaf moved out from under mid",
       [](HierarchyCache& f) { f.leaf.transform().setParent(&f.root.transform()); }, true, false,
       true},
      {"leaf moved back under mid",
       [](HierarchyCache& f) { f.leaf.transform().setParent(&f.mid.transform()); }, true, false,
       false},
      {"mid moved to the top level keeps its own flag",
       [](HierarchyCache& f) { f.mid.transform().setParent(nullptr); }, true, false, false},
      {"mid on again", [](HierarchyCache& f) { f.mid.setActive(true); }, true, true, true},
      {"other off, mid moved under it",
       [](HierarchyCache& f) {
         f.other.setActive(false);
         f.mid.transform().setParent(&f.other.transform());
       },
       true, false, false},
      {"other on", [](HierarchyCache& f) { f.other.setActive(true); }, true, true, true},
  };
  for (const Step& s : steps) {
    s.change(*this);
    EXPECT_EQ(root.activeInHierarchy(), s.root) << s.what;
    EXPECT_EQ(mid.activeInHierarchy(), s.mid) << s.what;
    EXPECT_EQ(leaf.activeInHierarchy(), s.leaf) << s.what;
  }
}

TEST_F(HierarchyCache, NewAndReadObjectsStartWithTheirParentsActivity) {
  root.setActive(false);
  EXPECT_FALSE(scene.createObject("late child", &leaf).activeInHierarchy());
  // Read from a description: an inactive object's children are inactive in the hierarchy,
  // and they come alive (onEnable) only once it is activated.
  auto read =
      scene.readObject({{"name", "box"},
                        {"active", false},
                        {"children", {{{"name", "lid"}, {"components", {{{"type", "Probe"}}}}}}}},
                       "test");
  ASSERT_TRUE(read) << read.message();
  GameObject& box = *read.value();
  GameObject& lid = box.transform().child(0)->gameObject();
  EXPECT_FALSE(box.activeInHierarchy());
  EXPECT_FALSE(lid.activeInHierarchy());
  EXPECT_FALSE(lid.getComponent<Probe>()->isActiveAndEnabled());
  box.setActive(true);
  EXPECT_TRUE(lid.activeInHierarchy());
  EXPECT_EQ(probeLog(), (std::vector<std::string>{"probe.create", "probe.enable"}));
}

TEST_F(HierarchyCache, WorldPoseFollowsAncestorsAndReparenting) {
  // The world pose is worked out again after any change above; compare with the matrix chain.
  auto expectPose = [&](const char* what) {
    const Mat4 m = leaf.transform().localToWorldMatrix();
    const Vec3 fromMatrix = m.multiplyPoint(Vec3::zero());
    EXPECT_LT((leaf.transform().position() - fromMatrix).length(), 1e-4f) << what;
    const Vec3 fwd = m.multiplyVector(Vec3::forward()).normalized();
    EXPECT_LT((leaf.transform().forward() - fwd).length(), 1e-4f) << what;
  };
  mid.transform().setLocalPosition({0, 1, 0});
  leaf.transform().setLocalPosition({0, 0, 2});
  expectPose("start");
  const Vec3 before = leaf.transform().position();
  const uint32_t version = leaf.transform().version();
  root.transform().setPositionAndRotation({5, 0, 0}, Quat::euler(0, 90, 0));
  EXPECT_NE(leaf.transform().version(), version);
  EXPECT_NE(leaf.transform().position(), before);
  expectPose("root moved and turned");
  mid.transform().setLocalRotation(Quat::euler(30, 0, 0));
  expectPose("mid pitched");
  mid.transform().setLocalScale({2, 2, 2});
  expectPose("mid scaled");
  other.transform().setPosition({0, 0, -10});
  leaf.transform().setParent(&other.transform(), false);
  expectPose("leaf moved under another object, keeping its local pose");
  EXPECT_NEAR(leaf.transform().position().z, -8.0f, 1e-5f);
  leaf.transform().setParent(nullptr, true);
  EXPECT_NEAR(leaf.transform().position().z, -8.0f, 1e-5f) << "the world pose was kept";
}

// The world pose worked out through the whole chain, without any kept values.
Vec3 chainPosition(const Transform& t) {
  return t.transformPoint(Vec3::zero());
}
Quat chainRotation(const Transform& t) {
  const Transform* p = t.parent();
  return p ? (chainRotation(*p) * t.localRotation()).normalized() : t.localRotation();
}

TEST_F(HierarchyCache, MovesReachObjectsReadBelowObjectsNobodyRead) {
  // mid is never read: a change above it must still reach leaf, which was.
  leaf.transform().setLocalPosition({0, 0, 1});
  const uint32_t version = leaf.transform().version();
  const Vec3 position = leaf.transform().position();
  const Quat rotation = leaf.transform().rotation();
  for (int i = 1; i <= 3; ++i) {
    SCOPED_TRACE(i);
    root.transform().setPositionAndRotation({float(i), 0, 0}, Quat::euler(0, 30.0f * i, 0));
    root.transform().setLocalPosition({float(i), 2, 0});  // a second change with no read between
    EXPECT_NE(leaf.transform().version(), version);
    EXPECT_NE(leaf.transform().position(), position);
    EXPECT_NE(leaf.transform().rotation(), rotation);
    EXPECT_EQ(leaf.transform().position(), chainPosition(leaf.transform()));
    EXPECT_EQ(leaf.transform().rotation(), chainRotation(leaf.transform()));
  }
}

// A world point in t's space through the whole chain, dividing by every scale (zero gives 0).
Vec3 chainInversePoint(const Transform& t, const Vec3& p) {
  const Transform* parent = t.parent();
  const Vec3 inParent = parent ? chainInversePoint(*parent, p) : p;
  const Vec3 v = Quat::inverse(t.localRotation()) * (inParent - t.localPosition());
  auto safeDiv = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
  const Vec3& s = t.localScale();
  return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

TEST_F(HierarchyCache, WorldPoseWritesMatchTheChainBitForBit) {
  // Under a root (the quick way) and under a deeper parent, with unit, uneven and
  // flattened scales: the local pose written is the chain's, bit for bit.
  struct Case {
    const char* what;
    GameObject* parent;
    Vec3 rootScale, midScale;
  };
  GameObject& child = scene.createObject("child");
  const Case cases[] = {
      {"under a root of unit scale", &root, Vec3::one(), Vec3::one()},
      {"under a root of uneven scale", &root, {2.0f, 0.5f, 3.0f}, Vec3::one()},
      {"under a root flattened in y", &root, {1.0f, 0.0f, 1.0f}, Vec3::one()},
      {"under a child of a unit root", &mid, Vec3::one(), Vec3::one()},
      {"under a scaled child of a scaled root", &mid, {1.5f, 1.5f, 1.5f}, {0.25f, 1.0f, 4.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    child.transform().setParent(&c.parent->transform(), false);
    root.transform().setLocalScale(c.rootScale);
    mid.transform().setLocalScale(c.midScale);
    mid.transform().setLocalPosition({0.3f, -1.0f, 0.7f});
    mid.transform().setLocalRotation(Quat::euler(10.0f, -35.0f, 4.0f));
    for (int i = 0; i < 8; ++i) {
      root.transform().setPositionAndRotation({1.0f + 3.1f * i, 0.2f * i, -7.0f},
                                              Quat::euler(3.0f * i, 47.0f * i, -2.0f));
      const Vec3 p{0.1f * i - 2.0f, 1.3f, 5.0f + 0.7f * i};
      const Quat q = Quat::euler(20.0f * i, 11.0f, 31.0f * i);
      const Transform& parent = c.parent->transform();
      const Vec3 wantPosition = chainInversePoint(parent, p);
      const Quat wantRotation = (Quat::inverse(chainRotation(parent)) * q).normalized();
      child.transform().setPositionAndRotation(p, q);
      EXPECT_EQ(child.transform().localPosition(), wantPosition) << i;
      EXPECT_EQ(child.transform().localRotation(), wantRotation) << i;
      EXPECT_EQ(parent.inverseTransformPoint(p), wantPosition) << i;
      child.transform().setPosition(p);
      EXPECT_EQ(child.transform().localPosition(), wantPosition) << i;
      // Given a root and its inverse: the quick way when it is the parent, else the fallback
      // (a deeper parent, or one that is no root). Always the same bits, and a new version.
      const Transform* const givenRoots[] = {&root.transform(), &parent};
      for (const Transform* given : givenRoots) {
        const uint32_t version = child.transform().version();
        child.transform().setPositionAndRotationUnderRoot(
            *given, Quat::inverse(given->localRotation()), p, q);
        EXPECT_EQ(child.transform().localPosition(), wantPosition) << i;
        EXPECT_EQ(child.transform().localRotation(), wantRotation) << i;
        EXPECT_NE(child.transform().version(), version) << i;
      }
    }
  }
}

TEST_F(HierarchyCache, KeptPosesAndVersionsFollowAnyMixOfChangesAndReads) {
  // A fixed pseudo-random run of moves, turns, re-parenting and reads over a small tree.
  // Every world pose read equals the one worked out through the chain, bit for bit, and
  // a version read differs from the one read before whenever the pose or parent changed.
  GameObject& twig = scene.createObject("twig", &leaf);
  GameObject& branch = scene.createObject("branch", &root);
  GameObject* const nodes[] = {&root, &mid, &leaf, &other, &twig, &branch};
  constexpr int kNodes = 6;
  struct Seen {
    bool valid = false;
    uint32_t version = 0;
    Vec3 position;
    Quat rotation;
    const Transform* parent = nullptr;
  } seen[kNodes];
  uint32_t state = 12345u;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int step = 0; step < 4000; ++step) {
    const int i = int(next(kNodes));
    Transform& t = nodes[i]->transform();
    SCOPED_TRACE(testing::Message() << "step " << step << " on " << nodes[i]->name());
    switch (next(6)) {
      case 0:
        t.setLocalPosition({float(next(9)) - 4.0f, float(next(5)), float(next(7)) - 3.0f});
        break;
      case 1:
        t.setLocalRotation(Quat::euler(float(next(90)), float(next(360)), 0));
        break;
      case 2: {
        Transform* to = next(4) == 0 ? nullptr : &nodes[next(kNodes)]->transform();
        t.setParent(to, next(2) == 0);  // refused when it would make a cycle
        break;
      }
      case 3:
        EXPECT_EQ(t.position(), chainPosition(t));
        break;
      case 4:
        EXPECT_EQ(t.rotation(), chainRotation(t));
        break;
      default: {
        Seen& s = seen[i];
        const uint32_t v = t.version();
        const Vec3 p = chainPosition(t);
        const Quat q = chainRotation(t);
        if (s.valid && (p != s.position || q != s.rotation || t.parent() != s.parent))
          EXPECT_NE(v, s.version);
        s = {true, v, p, q, t.parent()};
        break;
      }
    }
  }
}

TEST_F(HierarchyCache, LookupsByTypeFindSubclassesAndSkipDestroyedComponents) {
  auto& probe = leaf.addComponent<Probe>();
  auto& loud = leaf.addComponent<LoudProbe>();
  auto& stray = leaf.addComponent<StrayProbe>();  // unregistered: found the slow way
  // Twice: the second round is answered from what the first one learnt.
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(leaf.getComponent<Probe>(), &probe) << round;
    EXPECT_EQ(leaf.getComponent<LoudProbe>(), &loud) << round;
    EXPECT_EQ(leaf.getComponent<StrayProbe>(), &stray) << round;
    EXPECT_EQ(leaf.getComponent<Behaviour>(), &probe) << round;
    EXPECT_EQ(leaf.getComponents<Probe>(), (std::vector<Probe*>{&probe, &loud, &stray})) << round;
    EXPECT_EQ(leaf.getComponents<Component>().size(), 3u) << round;
    EXPECT_EQ(other.getComponent<Probe>(), nullptr) << round;
    EXPECT_EQ(root.getComponentInChildren<LoudProbe>(), &loud) << round;
    EXPECT_EQ(leaf.getComponentInParent<StrayProbe>(), &stray) << round;
  }
  scene.destroy(probe);
  EXPECT_EQ(leaf.getComponent<Probe>(), &loud) << "destruction requested: no longer found";
  engine.step();
  EXPECT_EQ(leaf.getComponents<Probe>(), (std::vector<Probe*>{&loud, &stray}));
}

}  // namespace
}  // namespace racer::test

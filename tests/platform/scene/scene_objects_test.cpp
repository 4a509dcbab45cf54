// Objects, handles, copies and templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/scene/object_template.h"
#include "platform/startup/standard_engine.h"
#include "probe.h"

namespace racer::test {
namespace {

// Runs a real engine with one scene and checks how objects are found, referred to, copied, written
// and read back. Tests build objects in the shared scene, act on them, and call engine.step()
// where a change takes effect only with a frame, such as a destruction or a component's start.
// Handles (Ref) link objects and components, and several tests follow them through destruction,
// copying and a trip through JSON. Marker and the small system and module types exist only to give
// the registry and the look-ups something distinct to find.
struct SceneObjects : ::testing::Test {
  SceneObjects() {
    registerProbe();
    // Members are built before this body runs, so this also drops whatever building the engine and
    // scene may have logged, along with entries from earlier tests.
    probeLog().clear();
  }
  StandardEngine engine{testConfig()};
  // Must stay below engine: members are initialised in the order of declaration, and this one is
  // made by the engine.
  Scene& scene = engine.newScene("Test");
};

// A type that files know by an older name and that also answers to its class name.
class Marker : public Component {
 public:
  int value = 0;
  Ref<Marker> next;

  template <class V>
  void reflect(V& v) {
    v("value", value)("next", next);
  }
  void readFields(JsonReader& r) override { reflect(r); }
  // One reflect serves both directions and is not const, since reading has to assign. The cast
  // holds only while a JsonWriter leaves the fields it visits unchanged.
  void writeFields(JsonWriter& w) const override { const_cast<Marker*>(this)->reflect(w); }
};

void registerMarker() {
  auto& r = TypeRegistry::instance();
  // The registry is one instance shared by the whole process, so the check makes a repeated call
  // harmless. Old Marker is the registered name, and Marker is only another way to reach it.
  if (!r.find("Old Marker")) r.add<Marker>("Old Marker").alias("Marker");
}

struct CounterSystem : SceneSystem {
  // A system is made by the scene itself, on the first system<T>() call, so it needs a constructor
  // that takes the scene.
  explicit CounterSystem(Scene&) {}
  int value = 0;
};
struct OtherSystem : SceneSystem {
  explicit OtherSystem(Scene&) {}
};
struct CounterModule : EngineModule {
  // Takes a value so that two modules of the same type can be told apart.
  explicit CounterModule(int v) : value(v) {}
  int value;
};

TEST_F(SceneObjects, SystemsAndModulesAreFoundByTypePerSceneAndEngine) {
  // findSystem only looks and creates nothing, while system<T>() makes the system when it is
  // missing and returns the same one afterwards.
  EXPECT_EQ(scene.findSystem<CounterSystem>(), nullptr);
  CounterSystem& mine = scene.system<CounterSystem>();
  mine.value = 7;
  EXPECT_EQ(&scene.system<CounterSystem>(), &mine);
  EXPECT_EQ(scene.findSystem<CounterSystem>(), &mine);
  EXPECT_EQ(scene.findSystem<OtherSystem>(), nullptr) << "another type has its own slot";
  // Another scene has systems of its own, whatever was looked up in the first.
  Scene second("Second", true, nullptr);
  EXPECT_EQ(second.findSystem<CounterSystem>(), nullptr);
  EXPECT_NE(&second.system<CounterSystem>(), &mine);
  EXPECT_EQ(second.system<CounterSystem>().value, 0);
  // The 7 set above is still there, so making the second scene's system did not touch this one.
  EXPECT_EQ(scene.system<CounterSystem>().value, 7);

  EXPECT_EQ(engine.findModule<CounterModule>(), nullptr);
  engine.addModule(std::make_unique<CounterModule>(1));
  // ASSERT, because the next line goes through the pointer.
  ASSERT_NE(engine.findModule<CounterModule>(), nullptr);
  EXPECT_EQ(engine.findModule<CounterModule>()->value, 1);
  // A module added again for the same type takes over its look-ups.
  engine.addModule(std::make_unique<CounterModule>(2));
  EXPECT_EQ(engine.module<CounterModule>().value, 2);
}

// A module whose engine-module part is not its first base.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 3;
};
// With Tagged first, the EngineModule part does not sit at the start of the object. A look-up that
// turned an EngineModule pointer into a TaggedModule one without adjusting the address would read
// the wrong fields.
struct TaggedModule : Tagged, EngineModule {
  int value = 5;
};

TEST_F(SceneObjects, ComponentsReachTheEngineThroughTheirScene) {
  Probe& probe = scene.createObject("probe").addComponent<Probe>();
  ASSERT_TRUE(scene.hasContext());
  SceneContext& context = probe.context();
  EXPECT_EQ(&context.store(), &engine.store());
  EXPECT_EQ(&context.random(), &engine.random());

  // Looked up once before the module exists: the miss must not be remembered, or the look-up after
  // addModule would still give null.
  EXPECT_EQ(context.findModule<CounterModule>(), nullptr);
  engine.addModule(std::make_unique<CounterModule>(1));
  ASSERT_NE(context.findModule<CounterModule>(), nullptr);
  EXPECT_EQ(context.findModule<CounterModule>()->value, 1);
  engine.addModule(std::make_unique<CounterModule>(2));
  EXPECT_EQ(context.module<CounterModule>().value, 2) << "a replaced module is not remembered";
  engine.addModule(std::make_unique<TaggedModule>());
  ASSERT_NE(context.findModule<TaggedModule>(), nullptr);
  // Reading value and tag covers a field of the class itself and one of its first base, so a
  // pointer that is off by the size of a base shows up.
  EXPECT_EQ(context.findModule<TaggedModule>()->value, 5);
  EXPECT_EQ(context.findModule<TaggedModule>()->tag, 3);

  context.loadScene("Probes");
  // The load is only noted as pending; no step runs here, so the scene is not switched during the
  // test.
  EXPECT_EQ(engine.pendingSceneLoad(), std::optional<std::string>("Probes"));
  context.quit(3);
  // quit likewise only records the request and the exit code, and the test goes on.
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(engine.exitCode(), 3);

  // A scene nothing runs has no context.
  Scene tool("Tool", /*playing=*/false, &engine.assets());
  EXPECT_FALSE(tool.hasContext());
}

TEST_F(SceneObjects, HandleReadsUnsetOnceItsTargetIsDestroyedAndTheSlotIsReused) {
  GameObject& a = scene.createObject("a");
  Ref<GameObject> ref = a.ref();
  Probe& probe = a.addComponent<Probe>();
  Ref<Probe> probeRef(probe);
  scene.destroy(a);
  // The step carries out the destruction. The component goes with its object, so the handle to the
  // probe is expected to read unset as well.
  engine.step();
  EXPECT_FALSE(ref.isSet());
  EXPECT_FALSE(probeRef.isSet());
  // New objects reuse freed slots; the old handles must not see them.
  for (int i = 0; i < 8; ++i) scene.createObject("b" + std::to_string(i));
  EXPECT_FALSE(ref.isSet());
  // isSet answers quietly, but going through an unset handle throws instead of reaching the object
  // that may now fill the slot.
  EXPECT_THROW(ref->name(), MissingReferenceError);
}

TEST_F(SceneObjects, CopyRemapsReferencesInsideTheCopyAndKeepsOthers) {
  GameObject& outside = scene.createObject("outside");
  GameObject& root = scene.createObject("root");
  GameObject& child = scene.createObject("child", &root);
  auto& rootProbe = root.addComponent<Probe>();
  auto& childProbe = child.addComponent<Probe>();
  // The two kinds of reference: this one points inside the tree being copied and must lead to the
  // copied child, the next points outside it and must stay as it is.
  rootProbe.other = child.ref();
  childProbe.other = outside.ref();
  child.transform().setLocalPosition({0, 2, 0});

  GameObject& copy = scene.instantiate(root, Vec3{10, 0, 0}, Quat::euler(0, 90, 0));
  ASSERT_EQ(copy.transform().childCount(), 1u);
  GameObject& copyChild = copy.transform().child(0)->gameObject();
  EXPECT_EQ(copy.getComponent<Probe>()->other.get(), &copyChild);
  EXPECT_EQ(copyChild.getComponent<Probe>()->other.get(), &outside);
  EXPECT_NE(&copyChild, &child);
  // The child sits at local (0, 2, 0), on the axis of the 90 degree turn, so the turn does not
  // move it. Added to the root at (10, 0, 0) this gives (10, 2, 0).
  Vec3 p = copyChild.transform().position();
  EXPECT_NEAR(p.x, 10, 1e-5);
  EXPECT_NEAR(p.y, 2, 1e-5);
  // The copy came alive like any new object.
  EXPECT_TRUE(copy.getComponent<Probe>()->started() == false);
  // The copied probe has not started when instantiate returns; its start comes with the next step.
  engine.step();
  EXPECT_TRUE(copy.getComponent<Probe>()->started());
}

TEST_F(SceneObjects, CopiesKeepEveryLocalPoseBitForBit) {
  // Negative zeros and a rotation a hair off identity must not be taken for the defaults.
  struct Case {
    const char* what;
    Vec3 position;
    Quat rotation;
    Vec3 scale;
  };
  const Case cases[] = {
      {"defaults", Vec3{}, Quat{}, Vec3::one()},
      {"negative zeros", Vec3{-0.0f, 0.0f, -0.0f}, Quat{-0.0f, 0.0f, -0.0f, 1.0f}, Vec3::one()},
      {"almost identity", Vec3{0, -0.08f, 0}, Quat{0.0f, 1e-7f, 0.0f, 1.0f}.normalized(),
       Vec3{1, 2, 1}},
      {"turned", Vec3{1e-30f, 3, -4}, Quat::euler(10, 20, 30), Vec3::one()},
  };
  // Compares the stored words, because -0.0f == 0.0f is true for floats and would hide a lost
  // sign. memcpy reads them without breaking aliasing rules. The type's size must be a multiple of
  // 4.
  auto bits = [](const auto& v) {
    std::vector<uint32_t> out(sizeof(v) / 4);
    std::memcpy(out.data(), &v, sizeof(v));
    return out;
  };
  for (const auto& c : cases) {
    GameObject& root = scene.createObject("root");
    GameObject& child = scene.createObject("child", &root);
    // The same pose goes on the root and on the child, so both the top of a copied tree and an
    // object below it are checked.
    for (GameObject* o : {&root, &child}) {
      o->transform().setLocalPosition(c.position);
      o->transform().setLocalRotation(c.rotation);
      o->transform().setLocalScale(c.scale);
    }
    // No pose is passed here, so the copied root has to take over the source's own local pose.
    GameObject& copy = scene.instantiate(root);
    ASSERT_EQ(copy.transform().childCount(), 1u) << c.what;
    const Transform* copies[] = {&copy.transform(), copy.transform().child(0)};
    const Transform* sources[] = {&root.transform(), &child.transform()};
    for (int i = 0; i < 2; ++i) {
      const Transform& made = *copies[i];
      const Transform& from = *sources[i];
      EXPECT_EQ(bits(made.localPosition()), bits(from.localPosition())) << c.what;
      EXPECT_EQ(bits(made.localRotation()), bits(from.localRotation())) << c.what;
      EXPECT_EQ(bits(made.localScale()), bits(from.localScale())) << c.what;
    }
    // Also checks the source against the case itself: if the setter had changed the bits, source
    // and copy could agree and the case would prove nothing.
    EXPECT_EQ(bits(root.transform().localPosition()), bits(c.position)) << c.what;
  }
}

TEST_F(SceneObjects, AppendedComponentsMatchTheFoundOnesAndReuseTheListsRoom) {
  GameObject& a = scene.createObject("a");
  a.addComponent<Probe>().label = "a";
  GameObject& off = scene.createObject("off", &a);
  off.addComponent<Probe>().label = "off";
  // Only off itself is switched off; its parent a stays active, so a is found in both rounds and
  // off in just one.
  off.setActive(false);
  GameObject& b = scene.createObject("b");
  scene.createObject("b1", &b).addComponent<Probe>().label = "b1";
  b.addComponent<Probe>().label = "b";
  auto labels = [](const std::vector<Probe*>& list) {
    std::string out;
    for (Probe* p : list) out += p->label + " ";
    return out;
  };
  for (bool includeInactive : {false, true}) {
    std::vector<Probe*> list;
    // Room for 16 is more than the four probes of this scene, so appending never reallocates and
    // the address taken below stays valid.
    list.reserve(16);
    Probe* const* room = list.data();
    for (int look = 0; look < 3; ++look) {
      // clear keeps the capacity. Without it the second look would add the same probes behind
      // those of the first.
      list.clear();
      scene.appendComponents(list, includeInactive);
      EXPECT_EQ(labels(list), labels(scene.findComponents<Probe>(includeInactive)));
      EXPECT_EQ(list.data(), room) << "a later look reuses the room";
    }
    // An object comes before its children, and top-level objects follow in the order they were
    // made. The probe of b1 was added before that of b, yet b is listed first, so the order of
    // adding components does not count.
    EXPECT_EQ(labels(list), includeInactive ? "a off b b1 " : "a b b1 ");
  }
}

TEST_F(SceneObjects, TemplatesStayOutOfThePlayAndCopiesCarryLaterChanges) {
  ObjectTemplate* pair = engine.assets().get<ObjectTemplate>("Pair");
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(probeLog().empty());  // nothing in a template runs
  // Changes the loaded template before it is copied; the copy below must show this label and not
  // the one from the file.
  pair->root().getComponent<Probe>()->label = "changed";
  GameObject& copy = scene.instantiate(*pair);
  EXPECT_EQ(copy.tag(), "Player");
  EXPECT_EQ(copy.getComponent<Probe>()->label, "changed");
  GameObject* inner = copy.findDescendant("Inner");
  ASSERT_NE(inner, nullptr);
  // The two probes point at each other, and in the copy both must point at copied objects, not
  // back into the template.
  EXPECT_EQ(inner->getComponent<Probe>()->other.get(), &copy);
  EXPECT_EQ(copy.getComponent<Probe>()->other.get(), inner);
}

TEST_F(SceneObjects, WrittenSceneReadsBackTheSame) {
  // In these nested braces nlohmann::json takes a list made only of pairs that start with a string
  // as an object, and other lists as arrays. The extra pair of braces around a single object is
  // therefore what makes it an array of one.
  nlohmann::json doc = {
      {"objects",
       {{{"id", 1},
         {"name", "A"},
         {"tag", "Wall"},
         {"position", {1, 2, 3}},
         {"rotation", {0, 90, 0}},
         {"components", {{{"type", "Probe"}, {"label", "x"}, {"other", {{"ref", 2}}}}}},
         {"children", {{{"id", 2}, {"name", "B"}, {"active", false}}}}}}}};
  ASSERT_TRUE(scene.loadObjects(doc, "inline"));
  // Everything below is checked on what was written and read again, so a field lost on either way
  // shows up.
  nlohmann::json written = scene.writeDocument();
  Scene again("Again", false, &engine.assets());
  ASSERT_TRUE(again.loadObjects(written, "written"));
  GameObject* a = again.find("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "Wall");
  // The angles pass through a quaternion and back, hence the tolerance.
  EXPECT_NEAR(a->transform().eulerAngles().y, 90, 1e-3);
  // B was saved as inactive, and find would skip it.
  GameObject* b = again.findIncludingInactive("B");
  ASSERT_NE(b, nullptr);
  EXPECT_FALSE(b->activeSelf());
  EXPECT_EQ(a->getComponent<Probe>()->other.get(), b);
}

TEST_F(SceneObjects, AliasesReadLikeTheRegisteredNameWhichIsTheOneWritten) {
  registerMarker();
  auto& registry = TypeRegistry::instance();
  ASSERT_NE(registry.find("Marker"), nullptr);
  // Both names lead to the same entry, so a type has one registration however it is spelled.
  EXPECT_EQ(registry.find("Marker"), registry.find("Old Marker"));
  const auto names = registry.names();
  // The list of names leaves the alias out; it holds what the type was registered under.
  EXPECT_EQ(std::count(names.begin(), names.end(), "Marker"), 0);

  // Both names in one file, a reference typed by the alias, and a template whose two
  // components (under the registered name) are overridden in order through either name.
  nlohmann::json doc = {
      {"objects",
       {{{"id", 1},
         {"name", "A"},
         {"components",
          {{{"type", "Marker"}, {"value", 1}}, {{"type", "Old Marker"}, {"value", 2}}}}},
        {{"name", "B"},
         {"components", {{{"type", "Old Marker"}, {"next", {{"ref", 1}, {"type", "Marker"}}}}}}},
        {{"template", "Marked"},
         {"name", "C"},
         {"components",
          {{{"type", "Marker"}, {"value", 7}}, {{"type", "Old Marker"}, {"value", 8}}}}}}}};
  ASSERT_TRUE(scene.loadObjects(doc, "inline"));
  GameObject* a = scene.find("A");
  GameObject* c = scene.find("C");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(a->getComponents<Marker>().size(), 2u);
  // The reference names object 1, which carries two Markers; it is expected to give the first, the
  // one getComponent returns.
  EXPECT_EQ(scene.find("B")->getComponent<Marker>()->next.get(), a->getComponent<Marker>());
  const auto overridden = c->getComponents<Marker>();
  ASSERT_EQ(overridden.size(), 2u);
  EXPECT_EQ(overridden[0]->value, 7);
  EXPECT_EQ(overridden[1]->value, 8);

  nlohmann::json written = scene.writeDocument();
  // Only top-level objects are walked, which covers all three of this document. The look-ups are
  // on const values, where nlohmann::json needs the key to exist, so an object without a
  // components key must not get here.
  for (const auto& object : written["objects"])
    for (const auto& component : object["components"])
      EXPECT_NE(component["type"], "Marker") << component.dump();
  Scene again("Again", false, &engine.assets());
  ASSERT_TRUE(again.loadObjects(written, "written"));
  EXPECT_EQ(again.find("B")->getComponent<Marker>()->next.get(),
            again.find("A")->getComponent<Marker>());
  // at(1) throws if the second component was lost. The 8 was set over the template, so this shows
  // that overrides survive the writing.
  EXPECT_EQ(again.find("C")->getComponents<Marker>().at(1)->value, 8);
}

TEST_F(SceneObjects, ReparentingKeepsTheWorldPoseWhenAsked) {
  GameObject& parent = scene.createObject("parent");
  parent.transform().setPositionAndRotation({5, 0, 0}, Quat::euler(0, 90, 0));
  GameObject& o = scene.createObject("o");
  o.transform().setPosition({5, 0, 3});
  // With true the local pose is worked out anew. The offset from the parent is (0, 0, 3) in the
  // world, and undoing the parent's turn makes it (-3, 0, 0).
  o.transform().setParent(&parent.transform(), true);
  Vec3 world = o.transform().position();
  EXPECT_NEAR(world.z, 3, 1e-5);
  Vec3 local = o.transform().localPosition();
  EXPECT_NEAR(local.x, -3, 1e-5);  // +Z of the world is -X of a parent turned by 90 degrees
  // With false the local pose stays. Without a parent it is the world pose, so the object jumps
  // from x = 5 to x = -3.
  o.transform().setParent(nullptr, false);
  EXPECT_NEAR(o.transform().position().x, -3, 1e-5);
}

TEST_F(SceneObjects, FindSeesOnlyActiveObjects) {
  GameObject& a = scene.createObject("Race Scene Manager");
  EXPECT_EQ(scene.find("Race Scene Manager"), &a);
  // The object stays in the scene and keeps its name; only the plain find stops seeing it.
  a.setActive(false);
  EXPECT_EQ(scene.find("Race Scene Manager"), nullptr);
  EXPECT_EQ(scene.findIncludingInactive("Race Scene Manager"), &a);
}

}  // namespace
}  // namespace racer::test

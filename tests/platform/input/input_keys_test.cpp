// Keys: one-frame edges as behaviours see them, names, reading keys from scene
// files; touches.
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/scene/reflect.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

/// Records what it sees of one key in each frame update.
class KeyWatcher : public Behaviour {
 public:
  // Space suits the tests that only inject it; the pad test sets another key before its first
  // step, and a scene file can set it by name.
  Key key = Key::Space;
  struct Seen {
    bool held, down, up;
    bool operator==(const Seen&) const = default;
  };
  // Grows by one entry for each update and is not cleared, so entry n belongs to the nth engine
  // step of the test.
  std::vector<Seen> seen;
  // One template serves reading and writing, so the field has the same name, "key", in both
  // directions.
  template <class V>
  void reflect(V& v) {
    v("key", key);
  }
  void readFields(JsonReader& r) override { reflect(r); }
  // reflect is not const because a reader assigns through it. The cast holds only as long as the
  // writer leaves the field it visits unchanged.
  void writeFields(JsonWriter& w) const override { const_cast<KeyWatcher*>(this)->reflect(w); }
  void onUpdate() override {
    const Input& in = Input::get();
    seen.push_back({in.getKey(key), in.getKeyDown(key), in.getKeyUp(key)});
  }
};

// Registers the watcher before the fixture's members create one.
struct RegisterWatcher {
  // Runs once per test, since gtest builds a new fixture for each, while the registry lives as
  // long as the process. The find keeps the type from being added again.
  RegisterWatcher() {
    auto& r = TypeRegistry::instance();
    if (!r.find("KeyWatcher")) r.add<KeyWatcher>("KeyWatcher");
  }
};

// The members are built in the order they stand here: the scene needs the engine and the watcher
// needs the scene. Moving one above what it uses would break the fixture.
struct KeyFrames : ::testing::Test, RegisterWatcher {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Keys");
  KeyWatcher& watcher = scene.createObject("watcher").addComponent<KeyWatcher>();
  Input& input = Input::get();
  using Seen = KeyWatcher::Seen;
};

// Each step is one frame: the press frame reads held and down, the next held only, the release
// frame up only, and the last nothing.
TEST_F(KeyFrames, DownAndUpEdgesLastExactlyOneFrame) {
  input.injectKeyDown(Key::Space);
  engine.step();
  engine.step();
  input.injectKeyUp(Key::Space);
  engine.step();
  engine.step();
  EXPECT_EQ(watcher.seen, (std::vector<Seen>{{true, true, false},
                                             {true, false, false},
                                             {false, false, true},
                                             {false, false, false}}));
}

// Both events wait for the same step, yet the release takes effect one frame later. Frame 1 reads
// held and down, frame 2 reads up, so a quick tap is still seen.
TEST_F(KeyFrames, PressAndReleaseQueuedTogetherAreNotLost) {
  input.injectKeyDown(Key::Space);
  input.injectKeyUp(Key::Space);
  engine.step();
  engine.step();
  engine.step();
  EXPECT_EQ(watcher.seen, (std::vector<Seen>{{true, true, false}, {false, false, true}, {false, false, false}}));
}

// The key is held while either source holds it, and edges come from that combined state. Of the
// four frames only the first has a down edge and only the last, when both have let go, an up edge.
TEST_F(KeyFrames, PadButtonHoldsItsKeyAlongsideTheKeyboard) {
  watcher.key = Key::Escape;  // Start holds Escape
  input.setPadButton(PadButton::Start, true);
  engine.step();
  input.injectKeyDown(Key::Escape);  // already held by the pad: no second edge
  engine.step();
  input.setPadButton(PadButton::Start, false);  // the keyboard still holds it
  engine.step();
  input.injectKeyUp(Key::Escape);
  engine.step();
  EXPECT_EQ(watcher.seen, (std::vector<Seen>{{true, true, false},
                                             {true, false, false},
                                             {true, false, false},
                                             {false, false, true}}));
}

TEST_F(KeyFrames, SceneFilesNameKeys) {
  auto sceneWithKey = [](const char* key) {
    // The key name is spliced between the two raw strings without escaping, so it must not hold
    // quotes or backslashes.
    return nlohmann::json::parse(std::string(R"({"objects": [{"id": 1, "name": "pause",
        "components": [{"type": "KeyWatcher", "key": ")") + key + R"("}]}]})");
  };
  nlohmann::json doc = sceneWithKey("Escape");
  ASSERT_TRUE(scene.loadObjects(doc, "keys.json"));
  EXPECT_EQ(scene.find("pause")->getComponent<KeyWatcher>()->key, Key::Escape);

  nlohmann::json bad = sceneWithKey("Esc key");
  Status s = scene.loadObjects(bad, "keys.json");
  ASSERT_FALSE(s);
  // The message must carry the JSON path of the bad field, so that an unknown key name can be
  // found in the file.
  EXPECT_NE(s.message().find("/objects/0/components/0/key"), std::string::npos) << s.message();
}

TEST(KeyNames, EveryKeyRoundTripsAndCommonSpellingsAreAccepted) {
  // Starts at 1, leaving value 0 out. A key in the range that has no name of its own fails here.
  for (int i = 1; i < kKeyCount; ++i) {
    const Key k = static_cast<Key>(i);
    ASSERT_NE(keyName(k), "None") << i;
    EXPECT_EQ(keyFromName(keyName(k)), k) << keyName(k);
  }
  // Case does not matter and some keys have several spellings. Digits name a key one at a time, so
  // "7" is accepted and "10" is not; "None" is refused as well.
  const struct {
    const char* name;
    std::optional<Key> key;
  } cases[] = {
      {"n", Key::N},           {"escape", Key::Escape},         {"ESC", Key::Escape},
      {"0", Key::Alpha0},      {"7", Key::Alpha7},              {"left shift", Key::LeftShift},
      {"up", Key::UpArrow},    {"enter", Key::Return},          {"mouse 1", Key::Mouse1},
      {"", std::nullopt},      {"None", std::nullopt},          {"F12", std::nullopt},
      {"10", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << '"' << c.name << '"';
}

TEST(Touches, PhasesFollowTheFingerAndALiftedTouchIsGoneNextFrame) {
  Input input;
  input.injectTouch(3, {100, 200}, TouchPhase::Began);
  input.update(0.02f);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.getTouch(0).fingerId, 3);

  // No event came for the finger in this frame: the touch stays in the list and turns Stationary.
  input.update(0.02f);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);

  input.injectTouch(3, {110, 190}, TouchPhase::Moved);
  input.update(0.02f);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
  // The movement since the last position: 110 - 100 = 10 and 190 - 200 = -10.
  EXPECT_EQ(input.getTouch(0).deltaPosition, (Vec2{10, -10}));

  // A tap queued as one (began and ended together) still shows both phases, a frame apart.
  input.injectTouch(3, {110, 190}, TouchPhase::Ended);
  input.injectTouch(4, {5, 5}, TouchPhase::Began);
  input.injectTouch(4, {5, 5}, TouchPhase::Ended);
  input.update(0.02f);
  // Finger 3 still counts in the frame that shows its Ended phase, so there are two touches now
  // and one after the next update.
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
  input.update(0.02f);
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 4);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  input.update(0.02f);
  EXPECT_EQ(input.touchCount(), 0);
}

}  // namespace
}  // namespace racer

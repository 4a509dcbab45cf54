// JsonReader names the place of every bad value as a JSON pointer: nested records, array
// elements, numbers inside vectors, references, unknown keys and records with many fields.
// Good documents read every field.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/json/json_reader.h"
#include "platform/scene/ref_fields.h"
#include "platform/startup/standard_engine.h"
#include "probe.h"

namespace racer::test {
namespace {

// Reads small JSON documents into records through a JsonReader and checks either the exact error
// messages or the filled fields. Plan and Stint name their fields in reflect, a template the
// reader passes through as a visitor. Errors collect in the read context and do not stop the read,
// so one document can yield several. For a scene file readPlan keeps a fixed order: reflect,
// finish, then resolveFixups. The last test instead loads whole objects through Scene::loadObjects
// and looks for the place in the status message.
enum class Grip { Dry, Wet, Ice };
RACER_ENUM_NAMES(Grip, "Dry", "Wet", "Ice")

struct Stint {
  int laps = 0;
  Grip grip = Grip::Dry;
  // A list of vectors gives two index levels: /stints/0/marks/1/1 is the y of the second mark of
  // the first stint.
  std::vector<Vec2> marks;

  template <class V>
  void reflect(V& v) {
    // Each call on the visitor returns something callable again, which is what lets the fields be
    // chained.
    v("laps", laps)("grip", grip)("marks", marks);
  }
};

// More fields than the reader keeps inline, so claimed keys also spill over.
struct Plan {
  std::string name;
  Vec3 start;
  Color tint;
  Stint first;
  std::vector<Stint> stints;
  // Zeroed at the start, so entries that a shorter JSON list leaves out stay 0.
  std::array<float, 3> splits{};
  // One byte wide, so that 300 is a valid whole number and still does not fit (the largest is
  // 255).
  uint8_t small = 0;
  Ref<GameObject> car;
  std::array<int, 30> many{};

  template <class V>
  void reflect(V& v) {
    v("name", name)("start", start)("tint", tint)("first", first)("stints", stints)(
        "splits", splits)("small", small)("car", car);
    static const char* kMany[] = {"f00", "f01", "f02", "f03", "f04", "f05", "f06", "f07",
                                  "f08", "f09", "f10", "f11", "f12", "f13", "f14", "f15",
                                  "f16", "f17", "f18", "f19", "f20", "f21", "f22", "f23",
                                  "f24", "f25", "f26", "f27", "f28", "f29"};
    // Each index needs its own name in kMany, so growing many means growing that list too. Eight
    // fields are visited before these, which makes f15 the 24th field and f29 the 38th.
    for (size_t i = 0; i < many.size(); ++i) v(kMany[i], many[i]);
  }
};

// Fills the caller's plan and returns the errors, so a test can look at both. The root is put in
// front of every place that is reported.
std::vector<std::string> readPlan(const char* json, Plan& plan, const std::string& root = "") {
  SceneReadContext ctx;
  ctx.file = "plan.json";
  nlohmann::json doc = nlohmann::json::parse(json);
  JsonReader reader(doc, root, ctx);
  plan.reflect(reader);
  // Comes after reflect because a key can be called unknown only once every field has had the
  // chance to claim it.
  reader.finish();
  // References by id are settled last, against the objects of the file. A plan has none, so
  // {"ref": 3} ends as an error here.
  ctx.resolveFixups();
  return ctx.errors;
}

TEST(JsonReader, BadValuesAreNamedByTheirPlace) {
  struct Case {
    const char* what;
    const char* json;
    const char* error;  // the whole message
  };
  // Each document holds exactly one mistake and is valid otherwise. Absent fields are no error: in
  // the list [{}, {"grip": "Snow"}] the empty first stint passes, and only /stints/1/grip is
  // reported.
  const Case cases[] = {
      {"top-level field", R"({"name": 4})",
       "plan.json: /name: expected a string, found an integer"},
      {"number inside a vector", R"({"start": [1, "x", 3]})",
       "plan.json: /start/1: expected a number, found a string"},
      {"vector size", R"({"tint": [1, 2]})",
       "plan.json: /tint: expected an array of 3 to 4 numbers, found an array of 2"},
      {"field of a nested record", R"({"first": {"laps": 1.5}})",
       "plan.json: /first/laps: expected a whole number, found a number"},
      {"unknown key of a nested record", R"({"first": {"lpas": 1}})",
       "plan.json: /first/lpas: unknown field"},
      {"element of a list of records", R"({"stints": [{}, {"grip": "Snow"}]})",
       "plan.json: /stints/1/grip: unknown value \"Snow\" (expected one of Dry, Wet, Ice)"},
      {"deep in a list of records", R"({"stints": [{"marks": [[0, 0], [1, true]]}]})",
       "plan.json: /stints/0/marks/1/1: expected a number, found a boolean"},
      {"fixed array", R"({"splits": [1, 2, 3, 4]})",
       "plan.json: /splits: expected an array of at most 3 entries, found an array"},
      {"element of a fixed array", R"({"splits": [1, null]})",
       "plan.json: /splits/1: expected a number, found null"},
      {"out of range", R"({"small": 300})", "plan.json: /small: the number 300 is out of range"},
      {"reference id", R"({"car": {"ref": "x"}})",
       "plan.json: /car/ref: expected an object id, found a string"},
      {"reference to a missing object", R"({"car": {"ref": 3}})",
       "plan.json: /car: refers to object id 3, which is not in this file"},
      {"field after the first 24", R"({"f29": "x"})",
       "plan.json: /f29: expected a whole number, found a string"},
      {"unknown top-level key", R"({"nmae": "x"})", "plan.json: /nmae: unknown field"},
  };
  for (const auto& c : cases) {
    // A new plan for each case, so no value read earlier carries over.
    Plan plan;
    auto errors = readPlan(c.json, plan);
    // Stops the test on a wrong count, since errors[0] on an empty list would be out of bounds.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0], c.error) << c.what;
  }
}

// A file without objects (a data asset) has nothing a reference by id could point at.
TEST(JsonReader, AReferenceByIdInAFileWithoutObjectsIsRefused) {
  // Unlike in readPlan, no resolveFixups call follows: with this context the refusal is already
  // recorded once finish has run.
  AssetReadContext ctx;
  ctx.file = "data.json";
  nlohmann::json doc = nlohmann::json::parse(R"({"car": {"ref": 3}})");
  Plan plan;
  JsonReader reader(doc, "", ctx);
  plan.reflect(reader);
  reader.finish();
  ASSERT_EQ(ctx.errors.size(), 1u);
  EXPECT_EQ(ctx.errors[0], "data.json: /car: refers to object id 3, which is not in this file");
}

TEST(JsonReader, AGivenRootPrefixesEveryPlace) {
  Plan plan;
  // The list [[0]] holds one mark with a single number, so the error names /marks/0 and an array
  // of 1.
  auto errors = readPlan(R"({"first": {"marks": [[0]]}, "zzz": 1})", plan, "/object/plan");
  ASSERT_EQ(errors.size(), 2u);
  // The bad value comes first and the unknown key second, because values are read in reflect,
  // before finish.
  EXPECT_EQ(errors[0],
            "plan.json: /object/plan/first/marks/0: expected an array of 2 numbers, found an "
            "array of 1");
  EXPECT_EQ(errors[1], "plan.json: /object/plan/zzz: unknown field");
  // The root itself is written "/".
  ReadContext ctx;
  ctx.file = "x.json";
  ctx.error(JsonPath(), "bad");
  EXPECT_EQ(ctx.errors.at(0), "x.json: /: bad");
}

TEST(JsonReader, AGoodDocumentFillsEveryFieldIncludingThoseAfterTheFirst24) {
  Plan plan;
  auto errors = readPlan(
      R"({"name": "Dawn", "start": [1, 2, 3], "tint": [0.5, 0.25, 1], "small": 7,
          "first": {"laps": 3, "grip": "Ice", "marks": [[1, 2]]},
          "stints": [{"laps": 1}, {"grip": 1}], "splits": [4, 5],
          "f00": 10, "f23": 11, "f24": 12, "f29": 13, "car": null})",
      plan);
  // The streamed part is evaluated only when the check fails, and then the list has an entry, so
  // at(0) does not throw on a good read.
  EXPECT_TRUE(errors.empty()) << errors.at(0);
  EXPECT_EQ(plan.name, "Dawn");
  EXPECT_EQ(plan.start, (Vec3{1, 2, 3}));
  // The tint was given as three numbers; alpha then ends up as 1.
  EXPECT_FLOAT_EQ(plan.tint.a, 1.0f);
  EXPECT_EQ(plan.small, 7);
  EXPECT_EQ(plan.first.laps, 3);
  EXPECT_EQ(plan.first.grip, Grip::Ice);
  ASSERT_EQ(plan.first.marks.size(), 1u);
  EXPECT_EQ(plan.first.marks[0], (Vec2{1, 2}));
  ASSERT_EQ(plan.stints.size(), 2u);
  EXPECT_EQ(plan.stints[0].laps, 1);
  // An enum may also be given by its number: 1 is Wet, counting from Dry at 0.
  EXPECT_EQ(plan.stints[1].grip, Grip::Wet);
  EXPECT_EQ(plan.splits[1], 5.0f);
  // Only two of the three splits were given, so the last keeps its initial 0.
  EXPECT_EQ(plan.splits[2], 0.0f);
  EXPECT_EQ(plan.many[0], 10);
  EXPECT_EQ(plan.many[23], 11);
  EXPECT_EQ(plan.many[24], 12);
  EXPECT_EQ(plan.many[29], 13);
}

TEST(JsonReader, PlacesInsideChildrenOfASceneFile) {
  // The documents below name the Probe type, so it has to be registered before they are loaded.
  registerProbe();
  StandardEngine engine(testConfig());
  struct Case {
    const char* what;
    const char* json;
    const char* expected;
  };
  const Case cases[] = {
      {"component of a child",
       R"({"objects": [{"children": [{}, {"components": [{"type": "Probe", "label": 1}]}]}]})",
       "broken.json: /objects/0/children/1/components/0/label: expected a string, found an "
       "integer"},
      {"name of a grandchild", R"({"objects": [{"children": [{"children": [{"name": 2}]}]}]})",
       "broken.json: /objects/0/children/0/children/0/name: expected a string, found an integer"},
      {"children not a list", R"({"objects": [{}, {"children": {}}]})",
       "broken.json: /objects/1/children: expected an array, found an object"},
      {"component without a type", R"({"objects": [{"components": [{"type": "Probe"}, 5]}]})",
       "broken.json: /objects/0/components/1: expected a component"},
      {"id not a number", R"({"objects": [{"id": "one"}]})",
       "broken.json: /objects/0/id: expected a whole number"},
  };
  for (const auto& c : cases) {
    // Every case gets its own scene, so objects left by a load that failed halfway cannot affect
    // the next case.
    Scene scene("Broken", true, &engine.assets());
    Status s = scene.loadObjects(nlohmann::json::parse(c.json), "broken.json");
    ASSERT_FALSE(s) << c.what;
    // Looks for the text inside the message instead of comparing the whole, because some expected
    // strings stop before the message may end.
    EXPECT_NE(s.message().find(c.expected), std::string::npos)
        << c.what << ": got \"" << s.message() << "\"";
  }
}

}  // namespace
}  // namespace racer::test

// Broken asset files are refused with a message naming the file, the place and the problem;
// asset names never leave the asset folder.
#include <gtest/gtest.h>

#include "../scene/probe.h"
#include "platform/assets/asset_path.h"
#include "platform/scene/object_template.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {
namespace {

// One refused document: a label for test failures, the scene text, and the part of the message
// that must appear.
struct BrokenDocument {
  const char* what;
  const char* json;
  const char* expected;  // fragment of the message
};

// Places are JSON pointers with indices from 0, so /objects/1/id is the id of the second object.
// The misspelt keys "lable" and "nmae" are the input under test; correcting them would remove the
// error the case expects. Each text must still be valid JSON, because it is parsed before the
// scene sees it.
const BrokenDocument kBroken[] = {
    {"objects missing", R"({"things": []})", "expected {\"objects\": [...]}"},
    {"objects not a list", R"({"objects": 3})", "/objects: expected an array, found an integer"},
    {"unknown component", R"({"objects": [{"components": [{"type": "Nope"}]}]})",
     "/objects/0/components/0/type: unknown component type \"Nope\""},
    {"field of the wrong type", R"({"objects": [{"components": [{"type": "Probe", "label": 3}]}]})",
     "/objects/0/components/0/label: expected a string, found an integer"},
    {"unknown field", R"({"objects": [{"components": [{"type": "Probe", "lable": "x"}]}]})",
     "/objects/0/components/0/lable: unknown field"},
    {"unknown object key", R"({"objects": [{"nmae": "x"}]})", "/objects/0/nmae: unknown key"},
    {"vector of the wrong size", R"({"objects": [{"position": [1, 2]}]})",
     "/objects/0/position: expected an array of 3 numbers, found an array of 2"},
    {"reference to a missing id",
     R"({"objects": [{"components": [{"type": "Probe", "other": {"ref": 7}}]}]})",
     "/objects/0/components/0/other: refers to object id 7, which is not in this file"},
    {"duplicate id", R"({"objects": [{"id": 1}, {"id": 1}]})", "/objects/1/id: the id 1 is used twice"},
    {"missing template", R"({"objects": [{"template": "Nowhere"}]})", "/objects/0/template:"},
    {"template name leaving the folder", R"({"objects": [{"template": "../../etc/passwd"}]})",
     "is not a valid asset name"},
    {"enabled not a boolean",
     R"({"objects": [{"components": [{"type": "Probe", "enabled": "yes"}]}]})",
     "/objects/0/components/0/enabled: expected true or false"},
};

TEST(AssetFiles, BrokenSceneDocumentsAreRefusedWithAPreciseMessage) {
  // The documents use the Probe component. Without this call they would fail as an unknown type
  // instead of with the error each case is about.
  registerProbe();
  StandardEngine engine(testConfig());
  for (const auto& c : kBroken) {
    // A new scene for each case, so the object count below can only come from this document.
    Scene scene("Broken", true, &engine.assets());
    // The probe log is shared between cases, so it is emptied before each load.
    probeLog().clear();
    // No file is read here: "broken.json" is just the name the messages have to carry.
    Status s = scene.loadObjects(nlohmann::json::parse(c.json), "broken.json");
    EXPECT_FALSE(s) << c.what;
    EXPECT_NE(s.message().find(c.expected), std::string::npos)
        << c.what << ": got \"" << s.message() << "\"";
    EXPECT_NE(s.message().find("broken.json"), std::string::npos) << c.what;
    // A load is all or nothing. In the duplicate id case the first object is fine on its own, yet
    // it must not be left behind.
    EXPECT_EQ(scene.objectCount(), 0u) << c.what << ": nothing is created";
    EXPECT_TRUE(probeLog().empty()) << c.what << ": nothing runs";
  }
}

TEST(AssetFiles, FilesThatAreNotJsonNameTheLineAndColumn) {
  registerProbe();
  StandardEngine engine(testConfig());
  Status s = engine.loadSceneNow("NotJson");
  ASSERT_FALSE(s);
  // The column depends on the exact text of NotJson.json, so editing that file can move it.
  EXPECT_NE(s.message().find("NotJson.json: parse error at line 1, column 28"), std::string::npos) << s.message();
  EXPECT_FALSE(engine.loadSceneNow("Missing"));
  // The reason for a failed load is also kept on the engine, apart from the returned status.
  EXPECT_NE(engine.lastLoadError().find("no scene named 'Missing'"), std::string::npos);
}

TEST(AssetFiles, BrokenTemplateNamesItsFileAndPointer) {
  registerProbe();
  StandardEngine engine(testConfig());
  auto r = engine.assets().load<ObjectTemplate>("BadField");
  ASSERT_FALSE(r);
  // The pointer starts with /object, not /objects, because a template holds a single object.
  EXPECT_NE(r.message().find("BadField.json: /object/components/0/label: expected a string"),
            std::string::npos)
      << r.message();
}

TEST(AssetFiles, AssetNamesStayInsideTheAssetFolder) {
  struct Case {
    const char* name;
    bool ok;
  };
  // Spaces, leading digits and subfolders are allowed. A name is refused for parent steps,
  // absolute paths, backslashes, a leading dot, empty parts, a drive prefix or a control
  // character.
  const Case cases[] = {
      {"Garage", true},          {"0Oval Speedway", true},  {"cars/sport", true},
      {"../secret", false},      {"a/../../b", false},      {"/etc/passwd", false},
      {".hidden", false},        {"a\\b", false},           {"", false},
      {"a//b", false},           {"c:/windows", false},     {"trailing/", false},
      {"tab\there", false},      {"..", false},
  };
  for (const auto& c : cases) {
    auto r = assetPath("/game/assets", "scenes", c.name, ".json");
    EXPECT_EQ(bool(r), c.ok) << c.name;
    if (r) {
      // lexically_relative compares the paths as text, without touching the disk. A path outside
      // the folder would begin with "..", while "cars/sport" gives "cars" as its first part.
      auto rel = r.value().lexically_relative("/game/assets/scenes");
      EXPECT_NE(rel.begin()->string(), "..") << c.name;
    }
  }
}

}  // namespace
}  // namespace racer::test

// The scene's list of canvases: kept as canvases are attached, destroyed and moved, so
// the UI finds its root canvases and their draw order without walking the scene.
#include <gtest/gtest.h>

#include "platform/startup/standard_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_list.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "ui_test_target.h"

namespace racer::test {
namespace {

struct Canvases : ::testing::Test, RegisterUiTarget {
  StandardEngine engine{uiTestConfig()};
  Scene& scene = engine.newScene("Hud");
  UiSystem& ui = UiSystem::get();

  /// A canvas object covered by one full-screen image that takes the pointer.
  GameObject& screen(const char* name, int sortingOrder = 0, GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(name, parent);
    o.addComponent<Canvas>().sortingOrder = sortingOrder;
    o.addComponent<UiImage>();
    return o;
  }
  std::vector<Canvas*> listed() { return scene.system<CanvasList>().canvases(); }
};

TEST_F(Canvases, ListFollowsAttachAndDestroyOnActiveAndInactiveObjects) {
  GameObject& hud = screen("Hud");
  GameObject& hidden = scene.createObject("Hidden");
  hidden.setActive(false);
  Canvas& hiddenCanvas = hidden.addComponent<Canvas>();
  GameObject& inner = screen("Inner", 0, &hud);
  EXPECT_EQ(listed(), (std::vector<Canvas*>{hud.getComponent<Canvas>(), &hiddenCanvas,
                                           inner.getComponent<Canvas>()}));
  scene.destroy(hiddenCanvas);
  EXPECT_EQ(listed().size(), 2u) << "destruction requested: gone from the list at once";
  scene.destroy(hud);  // and its child canvas with it
  engine.step();
  EXPECT_TRUE(listed().empty());
  // Canvases of a scene that does not play (templates, tools) are listed too.
  Scene tool("Tool", /*playing=*/false);
  GameObject& t = tool.createObject("Menu");
  Canvas& c = t.addComponent<Canvas>();
  EXPECT_EQ(tool.system<CanvasList>().canvases(), (std::vector<Canvas*>{&c}));
}

TEST_F(Canvases, DrawOrderIsSortingOrderThenSceneOrderAndFollowsReparenting) {
  GameObject& first = scene.createObject("First");
  GameObject& second = scene.createObject("Second");
  // Attached in the other order: the scene order decides, not the attach order.
  second.addComponent<Canvas>();
  second.addComponent<UiImage>();
  first.addComponent<Canvas>();
  first.addComponent<UiImage>();
  const Vec2 centre{640, 360};
  EXPECT_EQ(ui.raycast(centre), &second) << "later in the scene draws on top";
  first.getComponent<Canvas>()->sortingOrder = 1;
  EXPECT_EQ(ui.raycast(centre), &first) << "a higher sorting order draws on top";
  // A canvas moved under another is drawn inside that one's tree, above its parent.
  second.transform().setParent(&first.transform());
  EXPECT_EQ(ui.raycast(centre), &second);
  first.setActive(false);
  EXPECT_EQ(ui.raycast(centre), nullptr) << "inactive canvases take no pointer";
  second.transform().setParent(nullptr);
  EXPECT_EQ(ui.raycast(centre), &second);
}

}  // namespace
}  // namespace racer::test

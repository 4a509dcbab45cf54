#include "platform/web/browser_page.h"

#include <string>

#include <emscripten/emscripten.h>
#include <nlohmann/json.hpp>

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/script/state_dump.h"
#include "platform/ui/ui_system.h"
#include "platform/window/window.h"

// The page's half lives in browser_page.js (Module.racerPage).
EM_JS(void, racer_page_js_saves_changed, (), { Module.racerPage.savesChanged(); });
EM_JS(void, racer_page_js_frame, (), { Module.racerPage.frameShown(); });
EM_JS(void, racer_page_js_ended, (int code), { Module.racerPage.ended(code); });

namespace racer {

namespace {
Engine* gEngine = nullptr;
std::string gReply;  // the text the last exported call returned; valid until the next call
}  // namespace

void BrowserPage::started(Engine& engine) {
  gEngine = &engine;
  // The store's one listener (the desktop's --store-log has no use in a page).
  engine.store().setCommitListener([](const ProgressStore&) { racer_page_js_saves_changed(); });
}

void BrowserPage::frameShown() { racer_page_js_frame(); }

void BrowserPage::ended(int exitCode) {
  gEngine = nullptr;
  racer_page_js_ended(exitCode);
}

}  // namespace racer

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* racer_page_state() {
  using namespace racer;
  gReply = gEngine ? dumpState(*gEngine).dump() : "null";
  return gReply.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* racer_page_widget_rect(const char* name) {
  using namespace racer;
  gReply = "null";
  if (!gEngine || !gEngine->hasScene() || !name) return gReply.c_str();
  const GameObject* object = gEngine->scene().find(name);
  const UiSystem* ui = gEngine->findModule<UiSystem>();
  const Window* window = gEngine->findModule<Window>();
  if (!object || !object->activeInHierarchy() || !ui || !window) return gReply.c_str();
  const auto rect = ui->screenRect(*object);
  if (!rect) return gReply.c_str();
  // Drawable pixels from the bottom left to CSS pixels from the top left.
  const float density = window->pixelDensity() > 0 ? window->pixelDensity() : 1.0f;
  const float top = float(window->drawableHeight()) - (rect->y + rect->height);
  gReply = nlohmann::json{{"x", rect->x / density},
                          {"y", top / density},
                          {"width", rect->width / density},
                          {"height", rect->height / density}}
               .dump();
  return gReply.c_str();
}

}  // extern "C"

#pragma once
// The browser build's side of its page (src/platform/web/page/index.html and
// src/platform/web/browser_page.js): the game tells the page when it runs, shows a frame or
// ends, and its saves are copied to the browser's storage (IndexedDB) after every commit.
//
// The page reads the game through two exported functions, for its own use and for the
// browser test (tools/web/browser_test.mjs):
//   racer_page_state()              the state dump (platform/script/state_dump.h) as JSON text
//   racer_page_widget_rect(name)    {"x", "y", "width", "height"} of an active UI object in the
//                                   page's CSS pixels (top-left origin), or null
// Compiled into the browser build only.
namespace racer {

class Engine;

namespace BrowserPage {

/// The frame loop starts: saves sync after each commit from now on.
void started(Engine& engine);
/// A frame was stepped and drawn (the page hides its loading screen after the first).
void frameShown();
/// The game quit with this status; the page says so.
void ended(int exitCode);

}  // namespace BrowserPage
}  // namespace racer

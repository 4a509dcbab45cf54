/*
 * Passes a quit request to the engine, doing nothing when none exists, and answers the mobile
 * question at compile time.
 */
#include "platform/services/application.h"

#include "platform/engine/engine.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace racer {

void Application::quit() {
  if (Engine::exists()) engine().quit(0);
}

bool Application::isMobilePlatform() {
#if defined(__ANDROID__) || (defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE)
  return true;
#else
  return false;
#endif
}

}  // namespace racer

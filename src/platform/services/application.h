#pragma once
// Application: the few questions game code asks about the running program.
namespace racer {

class Application {
 public:
  /// Ends the game at the end of the current frame (exit code 0).
  static void quit();
  /// True on phones and tablets (Android, iOS): touch controls, no quit button.
  static bool isMobilePlatform();
};

}  // namespace racer

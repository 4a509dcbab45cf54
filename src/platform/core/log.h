#pragma once
// One logger for the whole program: levels, tags, a replaceable sink.
//
//   Log::info("race", "Racer " + std::to_string(i) + " finished the race.");
//
// Lines go to stderr as "[level] [tag] message" unless a sink is installed
// (tests capture lines that way). Messages are written verbatim.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace racer {

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Off = 4 };

/// Parses "debug", "info", "warning", "error", "off"; false on anything else.
bool parseLogLevel(std::string_view text, LogLevel& out);
std::string_view logLevelName(LogLevel level);

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view tag, std::string_view message)>;

  static void setLevel(LogLevel level);
  static LogLevel level();
  /// Replaces the sink; an empty function restores the stderr sink. Returns the previous sink.
  static Sink setSink(Sink sink);

  static void write(LogLevel level, std::string_view tag, std::string_view message);
  static void debug(std::string_view tag, std::string_view message) { write(LogLevel::Debug, tag, message); }
  static void info(std::string_view tag, std::string_view message) { write(LogLevel::Info, tag, message); }
  static void warning(std::string_view tag, std::string_view message) { write(LogLevel::Warning, tag, message); }
  static void error(std::string_view tag, std::string_view message) { write(LogLevel::Error, tag, message); }
};

/// Captures log lines for the lifetime of the object (tests).
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string tag;
    std::string message;
  };
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  const std::vector<Line>& lines() const { return lines_; }
  /// Number of lines whose message equals `message` exactly.
  int count(std::string_view message) const;
  /// True when some line's message contains `fragment`.
  bool contains(std::string_view fragment) const;
  void clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  Log::Sink previous_;
  LogLevel previousLevel_;
};

}  // namespace racer

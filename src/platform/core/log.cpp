/*
 * Filters lines by one program-wide level and sends the rest to the installed sink, or to stderr
 * when there is none. LogCapture borrows both settings for its lifetime and puts them back.
 */
#include "platform/core/log.h"

#include <cstdio>

namespace racer {
namespace {
LogLevel gLevel = LogLevel::Info;
Log::Sink gSink;
}  // namespace

// Matching is exact and case-sensitive; `out` keeps its old value when nothing matches.
bool parseLogLevel(std::string_view text, LogLevel& out) {
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"debug", LogLevel::Debug}, {"info", LogLevel::Info}, {"warning", LogLevel::Warning},
      {"error", LogLevel::Error}, {"off", LogLevel::Off}};
  for (const auto& [name, level] : kNames) {
    if (text == name) {
      out = level;
      return true;
    }
  }
  return false;
}

std::string_view logLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  return "?";
}

void Log::setLevel(LogLevel level) { gLevel = level; }
LogLevel Log::level() { return gLevel; }

Log::Sink Log::setSink(Sink sink) {
  Sink previous = std::move(gSink);
  gSink = std::move(sink);
  return previous;
}

void Log::write(LogLevel level, std::string_view tag, std::string_view message) {
  // Off works as a threshold above every real level, and a message sent at level Off is dropped
  // too.
  if (level < gLevel || level == LogLevel::Off) return;
  if (gSink) {
    gSink(level, tag, message);
    return;
  }
  // The views need not end in a null character, so each is printed with an explicit length.
  std::fprintf(stderr, "[%.*s] [%.*s] %.*s\n", static_cast<int>(logLevelName(level).size()),
               logLevelName(level).data(), static_cast<int>(tag.size()), tag.data(),
               static_cast<int>(message.size()), message.data());
}

// The sink holds `this`, so the object must stay in place while installed.
LogCapture::LogCapture() : previousLevel_(Log::level()) {
  Log::setLevel(LogLevel::Debug);
  previous_ = Log::setSink([this](LogLevel level, std::string_view tag, std::string_view message) {
    lines_.push_back({level, std::string(tag), std::string(message)});
  });
}

// Restores what the constructor found, so nested captures must end in reverse order.
LogCapture::~LogCapture() {
  Log::setSink(std::move(previous_));
  Log::setLevel(previousLevel_);
}

int LogCapture::count(std::string_view message) const {
  int n = 0;
  for (const auto& line : lines_) n += line.message == message ? 1 : 0;
  return n;
}

bool LogCapture::contains(std::string_view fragment) const {
  for (const auto& line : lines_)
    if (line.message.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace racer

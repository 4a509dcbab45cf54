/*
 * Collects what a read reports: keys claimed while fields are read are remembered, and finish(),
 * called afterwards, turns the leftover ones into errors.
 */
#include "platform/json/json_reader.h"

namespace racer {

std::string ReadContext::message() const {
  std::string out;
  for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
  return out;
}

bool JsonReader::visited(std::string_view key) const {
  for (size_t i = 0; i < visitedCount_; ++i)
    if (visited_[i] == key) return true;
  // Used once the 24 slots of visited_ are full: the 25th claimed key is found here.
  for (auto name : moreVisited_)
    if (name == key) return true;
  return false;
}

void JsonReader::finish() {
  if (!value_.is_object()) return;
  for (auto it = value_.begin(); it != value_.end(); ++it)
    if (!visited(it.key())) ctx_.error(JsonPath(path_, it.key()), "unknown field");
}

}  // namespace racer

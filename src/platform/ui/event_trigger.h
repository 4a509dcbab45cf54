#pragma once
// EventTrigger: pointer events of one UI element mapped to handlers. Entries are
// authored in scene files as bindings,
//   {"type": "EventTrigger", "triggers": [{"eventID": "PointerDown",
//     "callback": [{"target": {"ref": 3, "type": "CarInputPedal"}, "method": "Press"}]}]}
// and behaviours may append entries with C++ callbacks at run time:
//   EventTrigger::Entry e;
//   e.eventID = EventTriggerType::PointerUp;
//   e.nativeCallbacks.push_back([this] { released(); });
//   trigger.triggers.push_back(std::move(e));
// dispatch(type) runs every entry of that type in list order: each entry's bindings,
// then its C++ callbacks.
#include <functional>
#include <vector>

#include "platform/json/enum_names.h"
#include "platform/scene/component.h"
#include "platform/ui/ui_binding.h"

namespace racer {

/// Numbered as scene files from other tools number them.
enum class EventTriggerType {
  PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag, Drop, Scroll,
  UpdateSelected, Select, Deselect, Move, InitializePotentialDrag, BeginDrag, EndDrag, Submit, Cancel
};
RACER_ENUM_NAMES(EventTriggerType, "PointerEnter", "PointerExit", "PointerDown", "PointerUp",
                 "PointerClick", "Drag", "Drop", "Scroll", "UpdateSelected", "Select", "Deselect",
                 "Move", "InitializePotentialDrag", "BeginDrag", "EndDrag", "Submit", "Cancel")

class EventTrigger : public Component {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    std::vector<UiBinding> callback;
    /// Added by code at run time (not saved, not copied).
    std::vector<std::function<void()>> nativeCallbacks;

    template <class V>
    void reflect(V& v) {
      v("eventID", eventID)("callback", callback);
    }
  };

  std::vector<Entry> triggers;

  template <class V>
  void reflect(V& v) {
    v("triggers", triggers);
  }
  RACER_REFLECT()

  /// Runs every entry of `type` in order. Returns how many entries ran.
  int dispatch(EventTriggerType type);
  bool has(EventTriggerType type) const;
};

}  // namespace racer

#include "presentation/countdown_label.h"

#include <cmath>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(CountdownLabel)

void CountdownLabel::onStart() {
  if (GameObject* o = scene().find("Race Scene Manager")) manager_ = o->getComponent<RaceManager>();
  if (Text* t = countText.get()) t->gameObject().setActive(false);
  if (GameObject* go = goLabel.get()) go->setActive(false);
}

void CountdownLabel::onUpdate() {
  const RaceManager* m = manager_.get();
  if (!m || done_) return;
  Text* label = countText.get();
  if (m->readyTimer && m->countDown) {
    counting_ = true;
    const bool show = m->gameTime > 0.0f && m->gameTime <= fromSeconds;
    if (label) {
      if (label->gameObject().activeSelf() != show) label->gameObject().setActive(show);
      if (show) label->text = std::to_string(int(std::ceil(m->gameTime)));
    }
    return;
  }
  if (counting_ && !m->readyTimer) {  // released
    done_ = true;
    if (label) label->gameObject().setActive(false);
    if (GameObject* go = goLabel.get()) go->setActive(true);
  }
}

}  // namespace racer

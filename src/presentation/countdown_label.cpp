/*
 * Polls the race manager's clock and flags each update and turns them into a shown number, then
 * swaps the number for the go label once. counting_ and done_ make this a one-way path: waiting,
 * counting, finished.
 */
#include "presentation/countdown_label.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(CountdownLabel)

int CountdownLabel::numberAt(float timeLeft, float fromSeconds, int count) {
  if (count < 1 || fromSeconds <= 0.0f || timeLeft <= 0.0f || timeLeft > fromSeconds) return 0;
  // With 2 seconds and 3 beeps a step is about 0.667: 1.5 s left gives 2.25 steps and shows 3, 1.3
  // s shows 2 and 0.5 s shows 1.
  const float step = fromSeconds / float(count);
  // A beep falls on every whole step; the number changes on it. The clamp takes in the
  // rounding of timeLeft / step right at the first beep.
  return std::clamp(int(std::ceil(timeLeft / step - 1e-4f)), 1, count);
}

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
    const int number = numberAt(m->gameTime, fromSeconds, count);
    if (label) {
      if (label->gameObject().activeSelf() != (number > 0)) label->gameObject().setActive(number > 0);
      if (number > 0) label->text = std::to_string(number);
    }
    return;
  }
  // counting_ is needed because readyTimer may also be false before the countdown has run.
  if (counting_ && !m->readyTimer) {  // released
    done_ = true;
    if (label) label->gameObject().setActive(false);
    if (GameObject* go = goLabel.get()) go->setActive(true);
  }
}

}  // namespace racer

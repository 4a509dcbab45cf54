/*
 * Answers a component's questions through its owning object, whose pointer starts null, so
 * transform(), scene() and context() need an attached component, while typeName() returns "?"
 * without a type.
 */
#include "platform/scene/component.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

Transform& Component::transform() const { return gameObject_->transform(); }
Scene& Component::scene() const { return gameObject_->scene(); }
SceneContext& Component::context() const { return gameObject_->scene().context(); }
std::string_view Component::typeName() const { return type_ ? std::string_view(type_->name) : "?"; }
void Component::readFields(JsonReader&) {}
void Component::writeFields(JsonWriter&) const {}

}  // namespace racer

/*
 * Provides the reflection implementation for the music and menu sound asset.
 */
#include "data/audio_data.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(AudioData)
}  // namespace racer

#pragma once
// Everything in the math module in one include.
#include "platform/math/color.h"
#include "platform/math/mat4.h"
#include "platform/math/mathf.h"
#include "platform/math/noise.h"
#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/math/vec4.h"

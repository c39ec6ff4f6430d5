#pragma once

#include "platform/ScreenPoint.h"
#include "platform/ScreenRect.h"

namespace orvane::WindowMotion {

// Time constant of the glide after a moving host, in seconds.
inline constexpr double responseTime = 0.08;
// How far the pointer must travel before a press on the handle becomes a drag.
inline constexpr double dragThreshold = 4;
// Below this the glide jumps to its target instead of creeping over the last fraction of a point.
inline constexpr double arrivalDistance = 0.25;

bool startsDrag(ScreenPoint from, ScreenPoint to);
// One step of the exponential approach from current to target over the elapsed seconds; the
// result has the target's size. A negative elapsed time does not move.
ScreenRect follow(const ScreenRect& from, const ScreenRect& to, double elapsed);

} // namespace orvane::WindowMotion

#pragma once
// The process heap.
namespace racer {

/// Hands the heap's free pages back to the system (the memory a scene load's temporaries
/// left behind stays resident otherwise). Costs a walk over the heap: call it at quiet points,
/// not every frame. Does nothing where the C library cannot do it.
void releaseFreeHeap();

}  // namespace racer

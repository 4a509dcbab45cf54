#pragma once
// BulletMemory: the memory Bullet asks for (through btAlignedAlloc) comes from small
// free lists kept per size class instead of straight from the heap. Bullet allocates
// and frees little arrays whenever a pair of objects starts or stops touching (the
// compound shapes' child algorithm lists, contact tests against triggers), many times a
// second in a race; with the lists, a race that has settled takes no new heap memory.
//
//   * blocks of up to 4 KB (header included) go to classes of 32, 64, ... 4096 bytes; a
//     freed block waits in its class's list of the freeing thread (at most 1024 a class)
//     for the next request of that class;
//   * larger or more strictly aligned requests go to the heap as before;
//   * a block Bullet got before the lists were installed is still freed the way Bullet's
//     own allocator would have freed it.
//
// The lists are installed once, before main (see physics_world.cpp); installing them
// again does nothing.
#include <cstddef>
#include <cstdint>

namespace racer::bullet_memory {

/// Makes Bullet allocate through the free lists (idempotent).
void install();
/// True once install() ran.
bool installed();

/// What Bullet's allocation entry points call (exposed for tests).
void* allocate(size_t size, int alignment);
void release(void* block);

/// Blocks asked for so far (all threads).
uint64_t requests();
/// Blocks taken from the heap so far (all threads): a settled race adds none.
uint64_t heapAllocations();

}  // namespace racer::bullet_memory

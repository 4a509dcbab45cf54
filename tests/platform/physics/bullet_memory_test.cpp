// Bullet's memory from free lists: alignment and reuse of blocks, blocks from Bullet's own
// allocator, and a world whose pairs keep coming and going without taking new heap memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "physics_fixture.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"

namespace racer::test {
namespace {

namespace bm = bullet_memory;

TEST(BulletMemory, BlocksAreAlignedWritableAndReusedBySizeClass) {
  ASSERT_TRUE(bm::installed()) << "the physics world installs the lists before main";
  struct Case {
    size_t size;
    int alignment;
    bool pooled;  // small enough for a size class
  };
  const Case cases[] = {{0, 16, true},      {1, 16, true},    {16, 16, true},    {17, 16, true},
                        {100, 8, true},     {4080, 16, true}, {4081, 16, false}, {64, 64, false},
                        {10000, 16, false}, {300, 128, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " bytes, aligned " << c.alignment);
    void* a = bm::allocate(c.size, c.alignment);
    ASSERT_NE(a, nullptr);
    const uintptr_t align = uintptr_t(c.alignment > 16 ? c.alignment : 16);
    EXPECT_EQ(uintptr_t(a) % align, 0u);
    std::memset(a, 0xab, c.size);  // the whole block is ours
    bm::release(a);
    const uint64_t heap = bm::heapAllocations();
    void* b = bm::allocate(c.size, c.alignment);
    if (c.pooled) {
      EXPECT_EQ(b, a) << "the block just freed is handed out again";
      EXPECT_EQ(bm::heapAllocations(), heap);
    } else {
      EXPECT_EQ(bm::heapAllocations(), heap + 1);
    }
    bm::release(b);
  }
  bm::release(nullptr);
}

TEST(BulletMemory, LiveBlocksOfOneClassAreDistinct) {
  std::vector<void*> blocks;
  for (int i = 0; i < 64; ++i) {
    void* p = bm::allocate(48, 16);
    std::memset(p, i, 48);
    blocks.push_back(p);
  }
  for (size_t i = 0; i < blocks.size(); ++i)
    EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[47], i) << "block " << i << " was overwritten";
  for (void* p : blocks) bm::release(p);
}

TEST(BulletMemory, ABlockFromBulletsOwnAllocatorIsFreedItsWay) {
  // Bullet's own aligned allocator: the heap pointer just before a 16-byte aligned block.
  for (size_t size : {8u, 200u, 5000u}) {
    char* real = static_cast<char*>(std::malloc(size + sizeof(void*) + 15));
    ASSERT_NE(real, nullptr);
    std::memset(real, 0, size + sizeof(void*) + 15);
    char* block = reinterpret_cast<char*>((uintptr_t(real) + sizeof(void*) + 15) & ~uintptr_t(15));
    std::memcpy(block - sizeof(void*), &real, sizeof(void*));
    bm::release(block);  // frees `real` (a leak or a bad free shows under the sanitizers)
  }
}

TEST_F(PhysicsTest, PairsComingAndGoingTakeNoNewHeapMemoryOnceWarm) {
  // A compound body (two boxes on one body) slides over a row of static boxes and through a
  // row of triggers: pairs start and end all the way, as cars' do along a track.
  for (int i = 0; i < 12; ++i) {
    makeBox("Kerb " + std::to_string(i), {-20.0f + 3.5f * float(i), 0.1f, 0}, {1, 0.2f, 4});
    GameObject& gate =
        makeBox("Gate " + std::to_string(i), {-19.0f + 3.5f * float(i), 1.5f, 0}, {0.3f, 3, 6});
    gate.getComponent<BoxCollider>()->isTrigger = true;
  }
  GameObject& sled = makeBox("Sled", {-22, 0.75f, 0}, {2, 0.5f, 1}, 50.0f);
  makeBox("Cabin", {-22, 1.25f, 0}, {1, 0.5f, 1}, 0, &sled);
  RigidBody& rb = *sled.getComponent<RigidBody>();
  rb.useGravity = false;
  auto run = [&] {
    sled.transform().setPosition({-22, 0.75f, 0});
    rb.setVelocity({20, 0, 0});
    rb.setAngularVelocity({0, 0, 0});
    simulate(2.2);
    EXPECT_GT(sled.transform().position().x, 15.0f);
  };
  run();  // fills the lists
  const uint64_t warm = bm::heapAllocations(), asked = bm::requests();
  run();
  run();
  EXPECT_GT(bm::requests(), asked + 20) << "the pairs' algorithms do ask for memory";
  EXPECT_EQ(bm::heapAllocations(), warm);
}

}  // namespace
}  // namespace racer::test

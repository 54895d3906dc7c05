/*
 * Checks the block pools behind Variant payloads by counting: tests make and drop values, then
 * read the chunks held, the blocks in use and the size of the next chunk. The pools are shared by
 * the whole process, so the fixture purges them first and the chunk counts can then be compared
 * with exact numbers. A purge takes a pool's chunks only when none of its blocks is live, so
 * values have to be dropped before it. Threaded tests join their workers before reading totals,
 * because a thread keeps freed blocks for itself until it ends.
 */
#include <gtest/gtest.h>

#include <barrier>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"
#include "util/currency.h"
#include "util/decimal.h"
#include "util/variant.h"
#include "util/variant_data.h"
#include "util/variant_pools.h"

namespace {

using util::Variant;

// Each test starts from released pools; nothing else in the process holds a value.
class VariantPools : public ::testing::Test {
 protected:
  // The assertion is fatal, so the test body doesn't run if a value from an earlier test is still
  // alive. Its pool would keep a chunk and shift the counts below.
  void SetUp() override {
    util::PurgeVariantPools();
    ASSERT_EQ(util::VariantPoolChunks(), 0);
  }
  // The failure switch outlives the test that sets it. Clearing it here also covers a test that
  // stops early, which would otherwise make later first allocations throw.
  void TearDown() override { util::SetVariantPoolChunkFailure(false); }
};

TEST_F(VariantPools, ChunksGrowByDoubling) {
  EXPECT_EQ(util::VariantPoolNextSize(util::PoolInt), 32u);
  std::vector<Variant> values;
  values.emplace_back(0);
  EXPECT_EQ(util::VariantPoolChunks(), 1);
  EXPECT_EQ(util::VariantPoolNextSize(util::PoolInt), 64u);
  for (int i = 1; i < 32; ++i) values.emplace_back(i);
  EXPECT_EQ(util::VariantPoolChunks(), 1);
  // The 33rd value needs the second chunk, of 64 blocks; the next will hold 128.
  values.emplace_back(32);
  EXPECT_EQ(util::VariantPoolChunks(), 2);
  EXPECT_EQ(util::VariantPoolNextSize(util::PoolInt), 128u);
  // The vector moves its elements as it grows, but a moved or copied Variant keeps the same
  // payload, so 33 values are still 33 blocks.
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolInt), 33);
  // Other classes have pools of their own.
  EXPECT_EQ(util::VariantPoolNextSize(util::PoolDouble), 32u);
  values.clear();
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolInt), 0);
  EXPECT_EQ(util::VariantPoolChunks(), 2);  // blocks go back to the free list, not the heap
}

TEST_F(VariantPools, FreedBlockIsReusedFirst) {
  const std::vector<std::pair<const char*, Variant (*)()>> makers = {
      {"Int", [] { return Variant(1); }},
      {"String", [] { return Variant(L"text"); }},
      {"Currency", [] { return Variant(util::Currency(std::wstring(L"1.5"), 3)); }},
      {"Date", [] { return Variant(wxDateTime(1, wxDateTime::Jan, 2026)); }},
  };
  for (const auto& [name, make] : makers) {
    // This value holds a block throughout, so the pool has a live block beside the freed one and
    // the test can tell which of the two comes back.
    Variant keep = make();
    Variant first = make();
    const void* block = first.GetData();
    first.Clear();
    // No other value of the same class may be made between the Clear and this line, because the
    // block freed last is handed out first.
    const Variant second = make();
    EXPECT_EQ(second.GetData(), block) << name;
    EXPECT_NE(keep.GetData(), block) << name;
  }
}

TEST_F(VariantPools, PurgeReleasesEveryChunkAndStartsAgainAt32) {
  {
    std::vector<Variant> values;
    for (int i = 0; i < 100; ++i) {
      values.emplace_back(i);
      values.emplace_back(i * 0.5);
      values.emplace_back(std::wstring(L"t"));
      values.emplace_back(util::Decimal(i));
    }
    // Doubling from 32, two chunks hold 32 + 64 = 96 blocks, four short of the 100 values of one
    // class, so pools here have grown past their first size before the purge.
    EXPECT_GT(util::VariantPoolChunks(), 4);
  }
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
  for (int pool = 0; pool < util::PoolCount; ++pool)
    EXPECT_EQ(util::VariantPoolNextSize(util::VariantPoolId(pool)), 32u) << pool;
  const Variant again(1.5);
  EXPECT_EQ(util::VariantPoolChunks(), 1);
  EXPECT_EQ(util::VariantPoolNextSize(util::PoolDouble), 64u);
}

TEST_F(VariantPools, PurgeLeavesAPoolWithALiveBlockAlone) {
  testsupport::DebugLines debug;
  Variant survivor(L"still here");
  { const Variant dropped(7); }
  ASSERT_EQ(util::VariantPoolChunks(), 2);
  util::PurgeVariantPools();
  // The Int pool went; the String pool stays with its block, which keeps working.
  EXPECT_EQ(util::VariantPoolChunks(), 1);
  // The purge writes one line for the pool it skips. The collector has to exist before the purge
  // to see it.
  ASSERT_EQ(debug.Lines().size(), 1u);
  EXPECT_NE(debug.Lines()[0].find(L"String"), std::wstring::npos);
  // The temporary on the right takes a second String block, so this also shows that the kept pool
  // still hands blocks out.
  survivor += Variant(L"!");
  EXPECT_EQ(survivor.ToString(), L"still here!");
  survivor.Clear();
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
}

TEST_F(VariantPools, ThreadsNeverShareABlock) {
  constexpr int kThreads = 6;
  constexpr int kValues = 300;
  std::mutex mutex;
  std::vector<const void*> blocks;
  // No thread may drop its values before all have recorded their addresses. A block freed early
  // could rightly go to another thread, and its address would then be listed twice.
  std::barrier published(kThreads);
  // Each thread writes its own element and the main thread reads after the joins, so no lock is
  // needed.
  std::vector<int> damaged(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<Variant> values;
      for (int i = 0; i < kValues; ++i) {
        // Tags differ across threads because i stays below 100000: thread 2 at i = 5 writes
        // 200005. Two values sharing a block would overwrite each other and fail the check after
        // the barrier.
        const int tag = t * 100000 + i;
        switch (i % 4) {
          case 0: values.emplace_back(tag); break;
          case 1: values.emplace_back(static_cast<double>(tag)); break;
          case 2: values.emplace_back(std::to_wstring(tag)); break;
          default: values.emplace_back(util::Decimal(tag)); break;
        }
        // Churn: drop and make values while other threads do the same.
        if (i % 7 == 0) Variant(tag).Clear();
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Variant& v : values) blocks.push_back(v.GetData());
      }
      published.arrive_and_wait();
      for (int i = 0; i < kValues; ++i)
        if (values[i].ToInt() != t * 100000 + i) ++damaged[t];
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(std::set<const void*>(blocks.begin(), blocks.end()).size(), blocks.size());
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << "thread " << t;
  for (int pool = 0; pool < util::PoolCount; ++pool)
    EXPECT_EQ(util::VariantPoolBlocksInUse(util::VariantPoolId(pool)), 0) << pool;
}

TEST_F(VariantPools, AFailingChunkAllocationThrowsInsteadOfReturningNull) {
  const Variant held(1);  // the Int pool has free blocks left in its chunk
  util::SetVariantPoolChunkFailure(true);
  EXPECT_NO_THROW(Variant(2));
  // After the purge the Double, String and Currency pools own no chunk, so their first value needs
  // one and meets the failure, while the Int above fits in the chunk that is already there.
  EXPECT_THROW(Variant(2.5), std::bad_alloc);
  EXPECT_THROW(Variant(L"x"), std::bad_alloc);
  EXPECT_THROW(util::VariantData::Create(util::VariantCurrency), std::bad_alloc);
  // A failed creation must not leave a block counted as in use.
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolDouble), 0);
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolCurrency), 0);
  util::SetVariantPoolChunkFailure(false);
  const Variant recovered(2.5);
  EXPECT_EQ(recovered.ToDouble(), 2.5);
}

// One payload of every class, made and dropped, so that each pool has blocks on this thread.
void MakeAndDropOneOfEach() {
  // The loop relies on the type codes running without gaps from VariantInt to VariantCurrency.
  // Create returns a payload with one reference, which Release gives up.
  for (int type = util::VariantInt; type <= util::VariantCurrency; ++type) {
    util::VariantData* payload = util::VariantData::Create(type);
    ASSERT_NE(payload, nullptr) << type;
    payload->Release();
  }
}

TEST_F(VariantPools, ValuesMadeOnOneThreadAreDroppedOnAnother) {
  // Each thread drops what its neighbour made, more than a thread keeps for itself, while it makes
  // values of its own from the blocks it was given.
  constexpr int kThreads = 8;
  constexpr int kValues = 500;
  constexpr int kRounds = 4;
  std::vector<std::vector<Variant>> made(kThreads);
  // The vectors have no lock; this barrier, passed twice a round, guards them. The first wait ends
  // the filling before a neighbour reads, the second ends the clearing before the owner fills
  // again.
  std::barrier step(kThreads);
  std::vector<int> damaged(kThreads, 0);
  // Gives a distinct number for each round, thread and index: round 3, thread 7, index 499 is
  // 3070499, which an int and a double both hold exactly.
  const auto tag = [](int round, int t, int i) { return round * 1000000 + t * 10000 + i; };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (int i = 0; i < kValues; ++i) {
          const int value = tag(round, t, i);
          switch (i % 3) {
            case 0: made[t].emplace_back(value); break;
            case 1: made[t].emplace_back(static_cast<double>(value)); break;
            default: made[t].emplace_back(std::to_wstring(value)); break;
          }
        }
        step.arrive_and_wait();
        // The last thread wraps round to vector 0, so each vector has exactly one thread reading
        // and clearing it.
        const int from = (t + 1) % kThreads;
        for (int i = 0; i < kValues; ++i)
          if (made[from][i].ToInt() != tag(round, from, i)) ++damaged[t];
        made[from].clear();
        step.arrive_and_wait();
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(damaged[t], 0) << "thread " << t;
  for (int pool = 0; pool < util::PoolCount; ++pool)
    EXPECT_EQ(util::VariantPoolBlocksInUse(util::VariantPoolId(pool)), 0) << pool;
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
}

TEST_F(VariantPools, AnEndedThreadsFreeBlocksAreBackInThePool) {
  std::thread([] {
    std::vector<Variant> values;
    for (int i = 0; i < 10; ++i) values.emplace_back(i);
  }).join();
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolInt), 0);
  ASSERT_EQ(util::VariantPoolChunks(), 1);
  // The first chunk's 32 blocks are all free again, so 32 values here need no second chunk.
  std::vector<Variant> values;
  for (int i = 0; i < 32; ++i) values.emplace_back(i);
  EXPECT_EQ(util::VariantPoolChunks(), 1);
  EXPECT_EQ(util::VariantPoolBlocksInUse(util::PoolInt), 32);
}

TEST_F(VariantPools, PurgeAfterOtherThreadsEndedFreesEveryChunk) {
  testsupport::DebugLines debug;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) threads.emplace_back(MakeAndDropOneOfEach);
  for (auto& thread : threads) thread.join();
  EXPECT_GT(util::VariantPoolChunks(), 0);
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
  EXPECT_TRUE(debug.Lines().empty());
}

TEST_F(VariantPools, PurgeWithBlocksCachedOnThisThreadFreesEveryChunk) {
  testsupport::DebugLines debug;
  MakeAndDropOneOfEach();
  // One payload per class opens one chunk per pool. The dropped blocks now sit with this thread,
  // and the purge has to take them back as well.
  EXPECT_EQ(util::VariantPoolChunks(), util::PoolCount);
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
  EXPECT_TRUE(debug.Lines().empty());
  for (int pool = 0; pool < util::PoolCount; ++pool)
    EXPECT_EQ(util::VariantPoolNextSize(util::VariantPoolId(pool)), 32u) << pool;
  // Nothing of the released chunks is handed out again.
  const Variant text(L"after the purge");
  EXPECT_EQ(text.ToString(), L"after the purge");
  EXPECT_EQ(util::VariantPoolChunks(), 1);
}

// Destroyed at its thread's end after the thread's free blocks went back: it was made before the
// thread's first value.
struct HeldToTheThreadsEnd {
  std::vector<Variant> values;
  int* lateValue = nullptr;
  // The explicit clear fixes the order: members are destroyed after this body, so without it the
  // late value would be made before the held ones were dropped.
  ~HeldToTheThreadsEnd() {
    values.clear();
    const Variant late(42);
    if (lateValue) *lateValue = late.ToInt();
  }
};
thread_local HeldToTheThreadsEnd t_held;

TEST_F(VariantPools, ValuesOutlivingTheirThreadsCacheAreStillReleasedSafely) {
  int lateValue = 0;
  std::thread([&lateValue] {
    // This first use of t_held comes before the thread makes a value. Thread-local objects are
    // destroyed in reverse order of construction, so t_held goes last. The pointer stays valid
    // because join waits for those destructors.
    t_held.lateValue = &lateValue;
    for (int i = 0; i < 40; ++i) t_held.values.emplace_back(i);
    MakeAndDropOneOfEach();
  }).join();
  EXPECT_EQ(lateValue, 42);
  for (int pool = 0; pool < util::PoolCount; ++pool)
    EXPECT_EQ(util::VariantPoolBlocksInUse(util::VariantPoolId(pool)), 0) << pool;
  util::PurgeVariantPools();
  EXPECT_EQ(util::VariantPoolChunks(), 0);
}

}  // namespace

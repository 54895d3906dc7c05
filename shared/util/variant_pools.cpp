#include "util/variant_pools.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include <boost/pool/pool.hpp>

#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/variant_data.h"

namespace util {

namespace {

// Held only to move a batch of blocks between a pool and a thread's cache (and for a chunk
// allocation when a free list is empty), so a spinning wait is short; a waiter that spins long
// gives its time slice away.
class PoolLock {
 public:
  void lock() {
    for (int spins = 0; locked_.exchange(true, std::memory_order_acquire); ++spins) {
      while (locked_.load(std::memory_order_relaxed)) {
        if (++spins > 64) std::this_thread::yield();
      }
    }
  }
  void unlock() { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

std::atomic<bool> g_failChunks{false};
std::atomic<int> g_chunks{0};

// Boost.Pool's new/delete user allocator (non-throwing array new), with a switch that makes it
// fail and a count of the chunks it has out.
struct ChunkAllocator {
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;

  static char* malloc(const size_type bytes) {
    if (g_failChunks.load(std::memory_order_relaxed)) return nullptr;
    char* chunk = new (std::nothrow) char[bytes];
    if (chunk) g_chunks.fetch_add(1, std::memory_order_relaxed);
    return chunk;
  }
  static void free(char* const chunk) {
    g_chunks.fetch_sub(1, std::memory_order_relaxed);
    delete[] chunk;
  }
};

class Pool : public boost::pool<ChunkAllocator> {
 public:
  using boost::pool<ChunkAllocator>::pool;
  // A refill stops here rather than growing a chunk that nobody has asked for yet.
  bool HasFreeBlock() const { return !store().empty(); }
};

struct PoolEntry {
  Pool pool;
  // Blocks out of the pool: held by payloads or sitting in a thread's cache.
  int taken = 0;
  const wchar_t* name;
  PoolEntry(std::size_t blockSize, const wchar_t* className) : pool(blockSize, 32, 0), name(className) {}
};

// A thread's free blocks, a stack per pool, so that the shared lock is taken once per batch
// rather than once per block. Only its own thread touches it, except a purge and the thread's end,
// which move its blocks back under the lock.
constexpr int kCacheBlocks = 64;
constexpr int kBatchBlocks = kCacheBlocks / 2;

struct ThreadCache {
  int count[PoolCount] = {};
  void* blocks[PoolCount][kCacheBlocks];
  ThreadCache* prev = nullptr;
  ThreadCache* next = nullptr;
};

struct Pools {
  PoolLock lock;
  PoolEntry entries[PoolCount] = {
      {sizeof(VariantDataString), L"String"},   {sizeof(VariantDataBlob), L"Blob"},
      {sizeof(VariantDataInt), L"Int"},         {sizeof(VariantDataPointer), L"Pointer"},
      {sizeof(VariantDataDouble), L"Double"},   {sizeof(VariantDataBool), L"Bool"},
      {sizeof(VariantDataDate), L"Date"},       {sizeof(VariantDataDecimal), L"Decimal"},
      {sizeof(VariantDataCurrency), L"Currency"},
  };
  // Every live thread's cache, so that a purge can empty them first.
  ThreadCache* caches = nullptr;
};

// Never destroyed: payloads held by other statics are released during exit.
Pools& ThePools() {
  static Pools* pools = new Pools;
  return *pools;
}

// Only a pointer is thread-local: the window module carries its own copy of this file and is
// loaded with dlopen, which has little room for initial-exec data. Initial-exec keeps the fast
// path free of a call to find the thread's data.
[[gnu::tls_model("initial-exec")]] thread_local ThreadCache* t_cache = nullptr;
// Set once the thread's cache has gone back at its end; later blocks go straight to the pools.
[[gnu::tls_model("initial-exec")]] thread_local bool t_cacheClosed = false;

// The caller holds the lock.
void Drain(Pools& pools, ThreadCache& cache) {
  for (int pool = 0; pool < PoolCount; ++pool) {
    PoolEntry& entry = pools.entries[pool];
    for (int i = 0; i < cache.count[pool]; ++i) entry.pool.free(cache.blocks[pool][i]);
    entry.taken -= cache.count[pool];
    cache.count[pool] = 0;
  }
}

// Gives the thread's blocks back when the thread ends. Made on the thread's first slow call only,
// so the fast path needs no guard for it.
struct CacheCloser {
  ~CacheCloser() {
    ThreadCache* cache = t_cache;
    if (!cache) return;
    Pools& pools = ThePools();
    {
      std::lock_guard<PoolLock> locker(pools.lock);
      Drain(pools, *cache);
      (cache->prev ? cache->prev->next : pools.caches) = cache->next;
      if (cache->next) cache->next->prev = cache->prev;
    }
    delete cache;
    t_cache = nullptr;
    t_cacheClosed = true;
  }
};
thread_local CacheCloser t_closer;

// The thread's cache, made and registered on first use; null once the thread is ending, or when
// the heap has no room for one (the blocks then go to and from the pools one at a time).
ThreadCache* OpenCache(Pools& pools) {
  if (t_cache || t_cacheClosed) return t_cache;
  auto* cache = new (std::nothrow) ThreadCache;
  if (!cache) return nullptr;
  {
    std::lock_guard<PoolLock> locker(pools.lock);
    cache->next = pools.caches;
    if (cache->next) cache->next->prev = cache;
    pools.caches = cache;
  }
  t_cache = cache;
  static_cast<void>(&t_closer);  // arms the closer for this thread
  return cache;
}

// Refills the cache with up to a batch and takes one block of it; without a cache takes one block.
void* TakeBlocks(VariantPoolId id) {
  Pools& pools = ThePools();
  ThreadCache* cache = OpenCache(pools);
  PoolEntry& entry = pools.entries[id];
  std::lock_guard<PoolLock> locker(pools.lock);
  void* block = entry.pool.malloc();
  if (!block) return nullptr;
  ++entry.taken;
  if (cache) {
    int& count = cache->count[id];
    while (count < kBatchBlocks - 1 && entry.pool.HasFreeBlock()) {
      cache->blocks[id][count++] = entry.pool.malloc();
      ++entry.taken;
    }
  }
  return block;
}

[[gnu::noinline]] void* AllocateSlow(VariantPoolId pool) {
  void* block = TakeBlocks(pool);
  if (!block) block = TakeBlocks(pool);
  // A constructor must never run on a null block.
  if (!block) throw std::bad_alloc();
  return block;
}

// The cache is full (or the thread has none): the older half goes back to the pool.
[[gnu::noinline]] void FreeSlow(VariantPoolId id, void* block) {
  Pools& pools = ThePools();
  ThreadCache* cache = OpenCache(pools);
  if (cache && cache->count[id] < kCacheBlocks) {
    cache->blocks[id][cache->count[id]++] = block;
    return;
  }
  PoolEntry& entry = pools.entries[id];
  std::lock_guard<PoolLock> locker(pools.lock);
  if (!cache) {
    entry.pool.free(block);
    --entry.taken;
    return;
  }
  void** blocks = cache->blocks[id];
  for (int i = 0; i < kBatchBlocks; ++i) entry.pool.free(blocks[i]);
  entry.taken -= kBatchBlocks;
  std::copy(blocks + kBatchBlocks, blocks + kCacheBlocks, blocks);
  cache->count[id] = kCacheBlocks - kBatchBlocks;
  blocks[cache->count[id]++] = block;
}

}  // namespace

void* VariantPoolAllocate(VariantPoolId pool) {
  ThreadCache* cache = t_cache;
  if (cache && cache->count[pool] > 0) return cache->blocks[pool][--cache->count[pool]];
  return AllocateSlow(pool);
}

void VariantPoolFree(VariantPoolId pool, void* block) {
  if (!block) return;
  ThreadCache* cache = t_cache;
  if (cache && cache->count[pool] < kCacheBlocks) {
    cache->blocks[pool][cache->count[pool]++] = block;
    return;
  }
  FreeSlow(pool, block);
}

void PurgeVariantPools() {
  Pools& pools = ThePools();
  std::lock_guard<PoolLock> locker(pools.lock);
  for (ThreadCache* cache = pools.caches; cache; cache = cache->next) Drain(pools, *cache);
  for (PoolEntry& entry : pools.entries) {
    if (entry.taken > 0) {
      DebugOutput(L"Variant pool " + std::wstring(entry.name) + L" not purged: " + IntToString(entry.taken) +
                  L" blocks in use");
      continue;
    }
    entry.pool.purge_memory();
  }
}

std::size_t VariantPoolNextSize(VariantPoolId pool) {
  Pools& pools = ThePools();
  std::lock_guard<PoolLock> locker(pools.lock);
  return pools.entries[pool].pool.get_next_size();
}

int VariantPoolBlocksInUse(VariantPoolId pool) {
  Pools& pools = ThePools();
  std::lock_guard<PoolLock> locker(pools.lock);
  int inUse = pools.entries[pool].taken;
  for (const ThreadCache* cache = pools.caches; cache; cache = cache->next) inUse -= cache->count[pool];
  return inUse;
}

int VariantPoolChunks() { return g_chunks.load(); }

void SetVariantPoolChunkFailure(bool fail) { g_failChunks.store(fail); }

void VariantData::PurgePools() { PurgeVariantPools(); }

#define VOSTREL_VARIANT_POOL_OPERATORS(Class, Id)                                   \
  void* Class::operator new(std::size_t) { return VariantPoolAllocate(Id); }        \
  void Class::operator delete(void* block) { VariantPoolFree(Id, block); }

VOSTREL_VARIANT_POOL_OPERATORS(VariantDataInt, PoolInt)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataBool, PoolBool)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataDouble, PoolDouble)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataString, PoolString)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataPointer, PoolPointer)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataBlob, PoolBlob)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataDate, PoolDate)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataDecimal, PoolDecimal)
VOSTREL_VARIANT_POOL_OPERATORS(VariantDataCurrency, PoolCurrency)

}  // namespace util

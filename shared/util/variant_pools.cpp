#include "util/variant_pools.h"

#include <atomic>
#include <new>

#include <boost/pool/pool.hpp>
#include <mutex>
#include <thread>

#include "util/debug_output.h"
#include "util/string_helpers.h"
#include "util/variant_data.h"

namespace util {

namespace {

// Held only for a free-list pop or push (and a chunk allocation when a list is empty), so a
// spinning wait is short; a waiter that spins long gives its time slice away.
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

using Pool = boost::pool<ChunkAllocator>;

struct PoolEntry {
  Pool pool;
  int inUse = 0;
  const wchar_t* name;
  PoolEntry(std::size_t blockSize, const wchar_t* className) : pool(blockSize, 32, 0), name(className) {}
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
};

// Never destroyed: payloads held by other statics are released during exit.
Pools& ThePools() {
  static Pools* pools = new Pools;
  return *pools;
}

void* TakeBlock(Pools& pools, PoolEntry& entry) {
  std::lock_guard<PoolLock> locker(pools.lock);
  void* block = entry.pool.malloc();
  if (block) ++entry.inUse;
  return block;
}

}  // namespace

void* VariantPoolAllocate(VariantPoolId pool) {
  Pools& pools = ThePools();
  PoolEntry& entry = pools.entries[pool];
  void* block = TakeBlock(pools, entry);
  if (!block) block = TakeBlock(pools, entry);
  // A constructor must never run on a null block.
  if (!block) throw std::bad_alloc();
  return block;
}

void VariantPoolFree(VariantPoolId pool, void* block) {
  if (!block) return;
  Pools& pools = ThePools();
  std::lock_guard<PoolLock> locker(pools.lock);
  PoolEntry& entry = pools.entries[pool];
  entry.pool.free(block);
  --entry.inUse;
}

void PurgeVariantPools() {
  Pools& pools = ThePools();
  std::lock_guard<PoolLock> locker(pools.lock);
  for (PoolEntry& entry : pools.entries) {
    if (entry.inUse > 0) {
      DebugOutput(L"Variant pool " + std::wstring(entry.name) + L" not purged: " + IntToString(entry.inUse) +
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
  return pools.entries[pool].inUse;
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

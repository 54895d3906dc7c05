// The memory of the variant payloads: one Boost.Pool per payload class, fixed-size blocks handed
// out from a free list that grows in chunks of 32, 64, 128, ... blocks. One lock guards all nine
// pools, so payloads may be made and dropped on any thread, and a payload made on one thread may be
// dropped on another. In front of the pools each thread keeps a few free blocks of each class
// (up to 64), which it takes from and gives back to the pools in batches of 32 under one lock; the
// blocks go back to the pools when the thread ends. The pools and the lock are never destroyed: a
// value in a static may be released after every other static is gone.
#pragma once

#include <cstddef>

namespace util {

// The pools, in the order a purge releases them.
enum VariantPoolId : int {
  PoolString,
  PoolBlob,
  PoolInt,
  PoolPointer,
  PoolDouble,
  PoolBool,
  PoolDate,
  PoolDecimal,
  PoolCurrency,
  PoolCount,
};

// A block of the pool; asks once more when no chunk could be had, then throws std::bad_alloc.
void* VariantPoolAllocate(VariantPoolId pool);
void VariantPoolFree(VariantPoolId pool, void* block);

// Gives every thread's free blocks back to the pools, then releases every chunk of each pool and
// sets its next chunk back to 32 blocks. A pool with a block still in use (a value in a static, a
// leak) is left alone with a debug line, so a value that outlives the purge never sits in freed
// memory. Only while no other thread makes or drops values.
void PurgeVariantPools();

// For tests and diagnostics.
// The blocks the pool's next chunk will hold.
std::size_t VariantPoolNextSize(VariantPoolId pool);
// Blocks held by payloads (not those free in a thread's keeping); only while no other thread
// makes or drops values.
int VariantPoolBlocksInUse(VariantPoolId pool);
// Chunks held by all pools together.
int VariantPoolChunks();
// While set, every chunk request fails, as when the heap is exhausted.
void SetVariantPoolChunkFailure(bool fail);

}  // namespace util

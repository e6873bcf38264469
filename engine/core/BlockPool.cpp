/*
 * Hands out equal blocks from a free list first, then from the unused rest of the newest chunk,
 * adding a chunk when that runs out. Requests larger than the block size bypass the pool.
 */
#include "engine/core/BlockPool.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace vx {

namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
constexpr size_t kChunk = size_t{1} << 20;
}  // namespace

// A block must be able to hold the free-list link and suit any ordinary type, so the size is
// rounded up: with 16-byte alignment, 100 becomes 115 / 16 * 16 = 112.
BlockPool::BlockPool(size_t blockSize)
    : blockSize_((std::max(blockSize, sizeof(void*)) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                 alignof(std::max_align_t)) {}

void* BlockPool::Allocate(size_t size) {
    if (!kPooled || size > blockSize_) return ::operator new(size);
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_) {
        void* block = free_;
        free_ = *static_cast<void**>(block);
        return block;
    }
    if (next_ + blockSize_ > end_) {
        void* chunk = std::malloc(kChunk);
        if (!chunk) throw std::bad_alloc();
        chunks_.push_back(chunk);
        next_ = static_cast<char*>(chunk);
        end_ = next_ + kChunk;
    }
    void* block = next_;
    next_ += blockSize_;
    return block;
}

// The size must be the one given to Allocate, because it alone decides whether the block returns
// to the pool or the heap.
void BlockPool::Free(void* block, size_t size) {
    if (!block) return;
    if (!kPooled || size > blockSize_) {
        ::operator delete(block);
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *static_cast<void**>(block) = free_;
    free_ = block;
}

}  // namespace vx

#pragma once
// BlockPool: fixed-size blocks for objects made by the thousand and read together every frame
// (mesh renderers). Blocks are cut from large chunks in order, so objects made one after
// another (a soldier's parts, soldier after soldier) sit side by side on a few pages instead of
// all over the heap; a pass that walks them touches far fewer pages and lines. Freed blocks are
// reused, last freed first. Other sizes (a derived class) go to the ordinary heap.
// Thread-safe. Under AddressSanitizer every block comes from the ordinary heap, so that its
// checks still see each object.

#include <cstddef>
#include <mutex>
#include <vector>

namespace vx {

class BlockPool {
public:
    explicit BlockPool(size_t blockSize);
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    void* Allocate(size_t size);
    void Free(void* block, size_t size);
    size_t BlockSize() const { return blockSize_; }

private:
    size_t blockSize_;
    std::mutex mutex_;
    void* free_ = nullptr;    // freed blocks, each holding the next
    char* next_ = nullptr;    // the rest of the newest chunk
    char* end_ = nullptr;
    std::vector<void*> chunks_;  // kept for the life of the process
};

}  // namespace vx

#include "large_blocks.h"

#include <climits>
#include <malloc.h>

namespace platform {

void keep_large_blocks_in_heap(std::size_t largest_bytes) {
    // A threshold the allocator refuses leaves its default in place: only slower.
    if (largest_bytes <= INT_MAX)
        mallopt(M_MMAP_THRESHOLD, static_cast<int>(largest_bytes));
}

} // namespace platform

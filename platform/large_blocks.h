#pragma once

#include <cstddef>

namespace platform {

// Called once at program start: a block of memory of up to `largest_bytes` comes from the
// heap. By default the allocator serves a large block (any above 32 MiB, the size of the
// largest project file) from pages of its own, given back as soon as it is freed and
// fetched and cleared anew for the next block, so that every reading of a large file paid
// for them again; from the heap, the next reading takes the room the last one left.
void keep_large_blocks_in_heap(std::size_t largest_bytes);

} // namespace platform

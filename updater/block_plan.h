#pragma once

#include "updater/mem_map.h"

#include <optional>

namespace updater {

// The blocks of one transfer: from `first` to `last` (inclusive, the last byte that
// belongs to the transfer), one block of Block_Size bytes at a time.
struct Block_Plan {
    quint32 first = 0;
    quint32 last = 0;
    int blocks = 0;
};

// A write of `size` bytes at the start of `range`. An empty image or one larger than
// the range is refused, so nothing is ever written outside the range.
std::optional<Block_Plan> plan_write(Mem_Range range, qint64 size);

// A read of `size` bytes from the start of `range`; 0 reads the whole range. More than
// the range is refused. Reads cover whole blocks.
std::optional<Block_Plan> plan_read(Mem_Range range, qint64 size);

} // namespace updater

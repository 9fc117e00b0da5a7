#include "block_plan.h"

namespace updater {
namespace {

Block_Plan plan_of(Mem_Range range, qint64 size) {
    const auto bytes = static_cast<quint32>(size);
    return {range.first, range.first + bytes - 1,
            static_cast<int>((bytes + Block_Size - 1) / Block_Size)};
}

} // namespace

std::optional<Block_Plan> plan_write(Mem_Range range, qint64 size) {
    if (size <= 0 || size > range.size())
        return std::nullopt;
    return plan_of(range, size);
}

std::optional<Block_Plan> plan_read(Mem_Range range, qint64 size) {
    if (size < 0 || size > range.size())
        return std::nullopt;
    return plan_of(range, size == 0 ? range.size() : size);
}

} // namespace updater

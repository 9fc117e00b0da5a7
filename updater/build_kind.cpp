#include "build_kind.h"

#ifndef KOMBRA_PROTECTION_MARKER_SERIAL
#error "KOMBRA_PROTECTION_MARKER_SERIAL must be set by the build"
#endif
#ifndef KOMBRA_PROTECTION_MARKER_USB
#error "KOMBRA_PROTECTION_MARKER_USB must be set by the build"
#endif

namespace updater {
namespace {

constexpr Build_Traits serial_traits{
    "SW58118 Serial Update", "Ver. 1.100", KOMBRA_PROTECTION_MARKER_SERIAL, false, false, false};
constexpr Build_Traits usb_traits{
    "SW58118-B2 USB Update", "Ver. 1.000", KOMBRA_PROTECTION_MARKER_USB, true, true, true};

} // namespace

const Build_Traits& traits_of(Build_Kind build) {
    return build == Build_Kind::Usb ? usb_traits : serial_traits;
}

bool protection_passes(Build_Kind build, bool word_was_read, qint32 word) {
    if (!word_was_read)
        return false;
    const auto w = static_cast<quint32>(word);
    return w == 0 || w == traits_of(build).protection_marker;
}

} // namespace updater

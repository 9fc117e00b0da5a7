#include "maker_links.h"

// KOMBRA_MAKER_URL is the build setting of the same name, given to this file alone.
#ifndef KOMBRA_MAKER_URL
#error "KOMBRA_MAKER_URL must be defined by the build"
#endif

namespace shell {

QString built_in_maker_url() {
    return QStringLiteral(KOMBRA_MAKER_URL);
}

} // namespace shell

#pragma once

// The program's own version, fixed by the build (the CMake project version).

#include "build_config.h"

#include <QString>

namespace platform {

inline QString appVersion() {
    return QString::fromLatin1(buildconfig::appVersion);
}

} // namespace platform

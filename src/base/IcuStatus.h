#pragma once

#include <unicode/utypes.h>

#include <stdexcept>
#include <string>

namespace orvane {

// ICU counts time in milliseconds since 1970; we count seconds.
inline constexpr double icuMillisecondsPerSecond = 1000;

// ICU reports failure through a status; a failing calendar or formatter is a fault, not data.
inline void checkIcu(UErrorCode status, const char* what)
{
    if (U_FAILURE(status)) {
        throw std::runtime_error(std::string(what) + ": " + u_errorName(status));
    }
}

} // namespace orvane

#pragma once

#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <string>

namespace orvane {

// A moment (seconds since 1970) written with the locale's best pattern for an ICU skeleton such as
// "MMMd", in the given zone.
std::string localizedDate(double seconds, const char* skeleton, const icu::Locale& locale, const icu::TimeZone& zone);

} // namespace orvane

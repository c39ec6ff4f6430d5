#pragma once

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

namespace orvane {

// The zone with this IANA id (an unknown id is UTC), or with none the system's zone as it is now:
// ICU's default zone is fixed at first use and would not follow the user to another zone.
inline std::unique_ptr<icu::TimeZone> icuTimeZone(const std::string& id)
{
    return std::unique_ptr<icu::TimeZone>(id.empty() ? icu::TimeZone::detectHostTimeZone()
                                                     : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(id)));
}

} // namespace orvane

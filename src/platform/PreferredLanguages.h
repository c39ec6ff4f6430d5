#pragma once

#include "base/Environment.h"

#include <string>
#include <vector>

namespace orvane {

// The user's preferred languages, most preferred first, as locale names such as "zh_CN" or "en":
// LANGUAGE's colon-separated list when it names any, else the messages locale (LC_ALL, then
// LC_MESSAGES, then LANG, the first that is set and not empty). Encodings (".UTF-8") and modifiers
// ("@euro") are dropped; "C" and "POSIX" name no language.
std::vector<std::string> preferredLanguages(const Environment& environment);

} // namespace orvane

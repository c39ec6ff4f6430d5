#pragma once

#include "base/Environment.h"
#include "model/InterfaceLanguage.h"
#include "model/UsageDayKind.h"
#include "text/InterfaceText.h"
#include "text/TextFormat.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class UserDefaults;

// The interface texts in the chosen language. A value captures the preferred languages when it is
// made, so a change of the system's languages shows with the next value.
struct AppStrings
{
    InterfaceLanguage language = InterfaceLanguage::system;
    std::vector<std::string> preferredLanguages;

    // The saved language and the system's preferred languages.
    static AppStrings standard(const UserDefaults& defaults, const Environment& environment);

    InterfaceLanguage resolvedLanguage() const;
    // "zh_CN" or "en_US": the locale of every number and date shown with the texts.
    std::string locale() const;

    std::string text(InterfaceText key) const;
    // Texts and integers for the key's placeholders, in order.
    template<typename... Arguments> std::string format(InterfaceText key, const Arguments&... arguments) const
    {
        return formatText(text(key), {formatArgument(arguments)...});
    }

    std::string languageName(InterfaceLanguage name) const;

    // The heading of a day: "today's …" for the day of `now`, else the localized date and the
    // kind. Days are the Gregorian days of the given IANA time zone (an unknown one counts as UTC,
    // none is the system's).
    std::string dayTitle(UsageDayKind kind, double date, double now, const std::string& timeZone) const;

    // A status or warning that other code stored in Chinese, shown in the interface language.
    std::string diagnostic(std::string_view stored) const;

private:
    static FormatArgument formatArgument(std::string_view value) { return std::string(value); }
    static FormatArgument formatArgument(std::int64_t value) { return value; }
};

} // namespace orvane

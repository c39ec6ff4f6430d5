#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

class UserDefaults;

// The language the interface speaks, in the order of the language menu.
enum class InterfaceLanguage { chinese, english, system };

namespace InterfaceLanguages {

inline constexpr std::array<InterfaceLanguage, 3> allCases {InterfaceLanguage::chinese, InterfaceLanguage::english,
                                                            InterfaceLanguage::system};

// "zh-Hans", "en" and "system".
std::string_view rawValue(InterfaceLanguage language);
// Exactly one of the three raw values, case-sensitive.
std::optional<InterfaceLanguage> fromRawValue(std::string_view raw);

// The chosen language as stored; anything unrecognised or missing follows the system.
InterfaceLanguage saved(const UserDefaults& defaults);

// The language actually spoken, never `system`: the first preferred language that is Chinese or
// English decides, and English when none is.
InterfaceLanguage resolved(InterfaceLanguage language, const std::vector<std::string>& preferredLanguages);

} // namespace InterfaceLanguages
} // namespace orvane

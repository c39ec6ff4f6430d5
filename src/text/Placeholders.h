#pragma once

#include "text/InterfaceText.h"

#include <string_view>

namespace orvane {

// What the readers and the cache store for a record that names no model, and for a Codex record
// seen before any working folder. Stored in Chinese like every diagnostic, shown translated.
inline constexpr std::string_view unassignedProject = InterfaceTexts::chinese(InterfaceText::unassignedProject);
inline constexpr std::string_view unrecordedModel = InterfaceTexts::chinese(InterfaceText::unknownModel);

} // namespace orvane

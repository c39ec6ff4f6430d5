/*
 * Checks UUID text with libuuid, fixing the length at 36 before its parser runs.
 */
#include "agents/UUIDText.h"

#include <uuid/uuid.h>

namespace orvane::UUIDText {

bool isValid(std::string_view text)
{
    uuid_t parsed;
    return text.size() == 36 && uuid_parse_range(text.data(), text.data() + text.size(), parsed) == 0;
}

} // namespace orvane::UUIDText

// The small readers every record parser shares: numbers, times, counts and texts of untyped JSON
// values, internet date-times, UUID texts and character prefixes. Counts are never negative and
// never above the largest count a record may carry.
#include "FuzzScratch.h"
#include "agents/CharacterPrefix.h"
#include "agents/InternetDateTime.h"
#include "agents/RecordRules.h"
#include "agents/UuidText.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto text = fuzz::text(data, size);
    if (const auto seconds = InternetDateTime::seconds(text)) {
        fuzz::require(std::isfinite(*seconds), "a date-time is a finite time");
    }
    isUuidText(text);
    characterPrefix(text, size % 200);
    simdjson::dom::parser parser;
    simdjson::dom::element value;
    if (parser.parse(text).get(value) == simdjson::SUCCESS) {
        const RecordRules::Value wrapped {simdjson::dom::element(value)};
        if (const auto number = RecordRules::number(wrapped)) {
            fuzz::require(*number >= 0 && std::isfinite(*number), "a number is finite and not negative");
        }
        RecordRules::stamp(wrapped);
        const auto count = RecordRules::count(wrapped);
        fuzz::require(count >= 0 && count <= 9'000'000'000'000, "a count is within its bounds");
        RecordRules::model(wrapped);
        RecordRules::plainText(value);
    }
    return 0;
}

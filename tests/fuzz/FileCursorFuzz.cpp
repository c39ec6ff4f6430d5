// The stored form of a Codex file cursor. What loads survives a round trip unchanged.
#include "FuzzScratch.h"
#include "store/FileCursor.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FileCursor cursor;
    try {
        cursor = FileCursor::decoded(fuzz::text(data, size));
    } catch (const std::exception&) {
        return 0;
    }
    const auto encoded = cursor.encoded();
    const auto again = FileCursor::decoded(encoded);
    fuzz::require(again == cursor, "a cursor survives a round trip");
    fuzz::require(again.encoded() == encoded, "a cursor is stored the same way again");
    return 0;
}

// Font files as the fonts folders and archives of other apps hold them, read for their names and
// weights. A face keeps the bytes it was made from.
#include "FuzzScratch.h"
#include "platform/linux/FreeTypeFonts.h"

#include <cstdint>

using namespace orvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const FreeTypeFonts fonts;
    const std::string bytes(fuzz::text(data, size));
    const auto face = fonts.face(bytes);
    fuzz::require(!face || (face->data && *face->data == bytes), "a face keeps its data");
    return 0;
}

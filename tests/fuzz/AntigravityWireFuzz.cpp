// Antigravity's protocol-buffer bytes through the wire reader, nested messages included. The input
// is copied into a buffer of exactly its size, so a read past the end is an AddressSanitizer report;
// every step must also consume, or a message could be read forever.
#include "FuzzScratch.h"
#include "agents/AntigravityWire.h"

#include <algorithm>
#include <cstdint>
#include <memory>

using namespace orvane;

namespace {

void walk(std::string_view message, int depth)
{
    AntigravityWire wire(message);
    while (true) {
        const std::size_t before = wire.remaining();
        const auto key = wire.key();
        if (!key) {
            break;
        }
        if (key->wireType == 2) {
            const auto payload = wire.lengthDelimited();
            if (!payload) {
                break;
            }
            fuzz::require(payload->data() >= message.data()
                              && payload->data() + payload->size() <= message.data() + message.size(),
                          "a payload lies inside its message");
            if (depth < 8) {
                walk(*payload, depth + 1);
            }
        } else if (!wire.skip(key->wireType)) {
            break;
        }
        fuzz::require(wire.remaining() < before, "a field is consumed");
        fuzz::require(wire.remaining() <= message.size(), "the reader stays inside its buffer");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto exact = std::make_unique<char[]>(size);
    std::copy_n(reinterpret_cast<const char*>(data), size, exact.get());
    walk(std::string_view(exact.get(), size), 0);
    AntigravityWire varints(std::string_view(exact.get(), size));
    while (!varints.atEnd() && varints.varint()) { }
    return 0;
}

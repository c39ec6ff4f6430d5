#pragma once

#include <cstdlib>
#include <memory>

namespace orvane {

// An xcb reply or event, which the caller frees with the C library's free.
struct XcbFree
{
    void operator()(void* reply) const { std::free(reply); }
};
template<typename Reply> using XcbReply = std::unique_ptr<Reply, XcbFree>;

} // namespace orvane

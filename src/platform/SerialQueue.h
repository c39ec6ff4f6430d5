#pragma once

#include <functional>
#include <string>

namespace orvane {

// Runs submitted work one item at a time, in order, off the main thread.
class SerialQueue
{
public:
    enum class Priority { userInitiated, utility };

    virtual ~SerialQueue() = default;

    virtual void async(std::function<void()> work) = 0;
    virtual const std::string& label() const = 0;
    virtual Priority priority() const = 0;
};

} // namespace orvane

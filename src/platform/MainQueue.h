#pragma once

#include <functional>

namespace orvane {

// The main thread's queue: interface work and every change of published state go through it.
class MainQueue
{
public:
    virtual ~MainQueue() = default;

    virtual void post(std::function<void()> work) = 0;
    virtual void postAfter(double seconds, std::function<void()> work) = 0;
};

} // namespace orvane

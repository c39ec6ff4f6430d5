#pragma once

#include "base/FileDescriptor.h"

#include <atomic>

namespace orvane {

// A switch that one thread throws once and others watch: besides asking `cancelled()`, a thread
// that waits in poll() on other descriptors adds `descriptor()`, which turns readable when thrown.
class Cancellation
{
public:
    Cancellation();

    Cancellation(const Cancellation&) = delete;
    Cancellation& operator=(const Cancellation&) = delete;

    // Any thread; later calls change nothing.
    void cancel();
    bool cancelled() const { return thrown.load(); }
    int descriptor() const { return event.get(); }

private:
    FileDescriptor event;
    std::atomic<bool> thrown {false};
};

} // namespace orvane

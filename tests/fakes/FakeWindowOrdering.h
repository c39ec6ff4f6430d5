/*
 * Appends each restacking request to the list for its kind and moves no window. Order is kept
 * within a list but not between the three, and a request sends no stacking notice.
 */
#pragma once

#include "platform/WindowOrdering.h"

#include <utility>
#include <vector>

namespace orvane::testing {

// Records the restacking asked for; stacking notices are sent when the test says.
class FakeWindowOrdering final : public WindowOrdering
{
public:
    void placeAbove(std::uint64_t window, std::uint32_t host) override { placed.emplace_back(window, host); }
    void bringToFront(std::uint64_t window) override { raised.push_back(window); }
    void keepUnder(std::uint64_t window, const std::vector<std::uint64_t>& over) override
    {
        // Stores a copy of the windows, so the record survives later changes to the caller's
        // vector.
        keptUnder.emplace_back(window, over);
    }
    NoticeSubscription subscribeStackingChange(std::function<void()> receiver) override
    {
        return stackingChanges.subscribe(std::move(receiver));
    }

    Notices<> stackingChanges;
    std::vector<std::pair<std::uint64_t, std::uint32_t>> placed;
    std::vector<std::uint64_t> raised;
    std::vector<std::pair<std::uint64_t, std::vector<std::uint64_t>>> keptUnder;
};

} // namespace orvane::testing

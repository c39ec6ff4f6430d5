#pragma once

#include "platform/WindowList.h"

namespace orvane::testing {

// A window list holding whatever the test puts in it, front to back. Counts the reads, so a test can
// tell how often a caller asks the desktop; tells of changes only when the test says so.
class FakeWindowList final : public WindowList
{
public:
    std::vector<WindowInfo> windows(bool onScreenOnly) const override
    {
        ++listReads;
        std::vector<WindowInfo> result;
        for (const auto& entry : entries) {
            if (!onScreenOnly || entry.onScreen.value_or(false)) {
                result.push_back(entry);
            }
        }
        return result;
    }

    std::optional<WindowInfo> window(std::uint32_t number) const override
    {
        ++windowReads;
        for (const auto& entry : entries) {
            if (entry.number == number) {
                return entry;
            }
        }
        return std::nullopt;
    }

    std::optional<NoticeSubscription> subscribeChange(std::function<void()> receiver) const override
    {
        if (!tellsChanges) {
            return std::nullopt;
        }
        return changeNotices.subscribe(std::move(receiver));
    }
    // As the desktop would tell of a change to the entries.
    void changed() const { changeNotices.send(); }

    std::vector<WindowInfo> entries;
    // Whether the list offers change notices; without them its readers poll.
    bool tellsChanges = false;
    mutable Notices<> changeNotices;
    mutable int listReads = 0;
    mutable int windowReads = 0;
};

} // namespace orvane::testing

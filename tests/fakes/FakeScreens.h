/*
 * Returns a copy of the list, which is empty until a test fills it.
 */
#pragma once

#include "platform/Screens.h"

namespace orvane::testing {

class FakeScreens final : public Screens
{
public:
    std::vector<ScreenInfo> screens() const override { return list; }

    std::vector<ScreenInfo> list;
};

} // namespace orvane::testing

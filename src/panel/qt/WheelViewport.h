#pragma once

#include "panel/qt/OverhangLayout.h"

namespace orvane {

class ChangingText;

// Places a rolling text so its digits may travel 8 points beyond its bounds and are cut there,
// while its neighbours are laid out against the text's own size.
class WheelViewport final : public OverhangLayout
{
public:
    static constexpr int margin = 8;

    explicit WheelViewport(ChangingText* text);
};

} // namespace orvane

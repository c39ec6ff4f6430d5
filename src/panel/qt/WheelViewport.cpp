/*
 * Gives the layout and the text the same overhang, so reserved room and reach agree.
 */
#include "panel/qt/WheelViewport.h"

#include "panel/qt/ChangingText.h"

namespace orvane {

WheelViewport::WheelViewport(ChangingText* text)
    : OverhangLayout(text, QMargins(margin, margin, margin, margin))
{
    text->setOverhang(margin);
}

} // namespace orvane

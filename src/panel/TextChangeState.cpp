/*
 * Carries a text from its old value to a new one over time. request starts a change or, while one
 * is under way, holds the value back; finish ends the change and starts the one held back.
 * Progress is measured from the start time the caller gave.
 */
#include "panel/TextChangeState.h"

#include "panel/FiniteNumber.h"
#include "panel/RollingSpring.h"
#include "panel/TextCharacters.h"

#include <algorithm>

namespace orvane {

TextChangeState::TextChangeState(std::string value, bool perCharacter)
    : perCharacter(perCharacter)
    , currentText(std::move(value))
    , currentSplit(textCharacters(currentText))
{
}

void TextChangeState::request(std::string value, double time)
{
    if (previous) {
        // Only the latest waiting value is kept; a newer one replaces it.
        pending = std::move(value);
        return;
    }
    if (value == currentText) {
        return;
    }
    previous = currentText;
    previousSplit = std::move(currentSplit);
    currentSplit = textCharacters(value);
    rolling = perCharacter && finiteNumber(*previous) && finiteNumber(value);
    if (rolling) {
        changes = CharacterChanges(previousSplit, currentSplit, true);
    } else {
        changes = CharacterChanges();
        for (int offset = 0; offset < static_cast<int>(previousSplit.size()); ++offset) {
            changes.removed.insert(offset);
        }
        for (int offset = 0; offset < static_cast<int>(currentSplit.size()); ++offset) {
            changes.inserted.insert(offset);
        }
    }
    currentText = std::move(value);
    startedAt = time;
    ++generation;
}

void TextChangeState::finish(double time)
{
    rolling = false;
    // Must be cleared before the waiting value is requested, or request would put it back to wait.
    previous.reset();
    previousSplit.clear();
    if (pending) {
        std::string next = std::move(*pending);
        pending.reset();
        request(std::move(next), time);
    }
}

double TextChangeState::progress(double time) const
{
    if (!previous) {
        return 1;
    }
    const double x = std::clamp((time - startedAt) / duration, 0.0, 1.0);
    // Eases in and out: a quarter of the duration gives 0.15625, half gives 0.5.
    return x * x * (3 - 2 * x);
}

double TextChangeState::rollProgress(double time) const
{
    if (!previous) {
        return 1;
    }
    return RollingSpring::shared().value(std::max(time - startedAt, 0.0));
}

double TextChangeState::rollDirection() const
{
    if (!previous) {
        return 1;
    }
    const auto before = finiteNumber(*previous);
    const auto after = finiteNumber(currentText);
    // "12" to "9" gives -1; a rise or a text that is no number gives 1.
    return before && after && *before > *after ? -1 : 1;
}

} // namespace orvane

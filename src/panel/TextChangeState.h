#pragma once

#include "panel/CharacterChanges.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane {

// The state of one animated text: the text shown, the one it replaces while a change runs, and the
// latest value that arrived meanwhile. One change runs at a time; a burst of values skips to the
// last. Times are seconds on any steady clock.
class TextChangeState
{
public:
    // The length of every change.
    static constexpr double duration = 0.36;

    TextChangeState(std::string value, bool perCharacter);

    // Starts a change to `value`, or keeps it as the pending value while one runs.
    void request(std::string value, double time);
    // Ends the running change and starts the pending one, if any, at `time`.
    void finish(double time);

    // Fade progress: 1 while idle, else a smoothstep over the duration.
    double progress(double time) const;
    // The rolling spring's position: 1 while idle; it may pass 1 slightly before it settles.
    double rollProgress(double time) const;
    // -1 while a number falls, +1 otherwise.
    double rollDirection() const;

    bool changing() const { return previous.has_value(); }

    const std::string& current() const { return currentText; }
    const std::vector<std::string>& currentCharacters() const { return currentSplit; }
    const std::vector<std::string>& previousCharacters() const { return previousSplit; }

    std::optional<std::string> previous;
    CharacterChanges changes;
    int generation = 0;
    bool rolling = false;
    std::optional<std::string> pending;
    double startedAt = 0;
    const bool perCharacter;

private:
    std::string currentText;
    std::vector<std::string> currentSplit;
    std::vector<std::string> previousSplit;
};

} // namespace orvane

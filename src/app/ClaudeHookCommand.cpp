#include "app/ClaudeHookCommand.h"

#include "agents/ClaudeHookState.h"
#include "model/AppStrings.h"
#include "platform/Paths.h"

#include <ostream>
#include <stdexcept>

namespace orvane {

// Claude Code waits for the hook and may treat a failure status as an error of its own, so a
// failure only says so on standard error. No real event comes near the bound, so input beyond it is
// a failure too, found without reading the rest.
void ClaudeHookCommand::run(const Invocation& invocation)
{
    try {
        const auto input = invocation.input(ClaudeHookState::maximumInput, "the hook event");
        if (!input) {
            throw std::runtime_error("the hook event is larger than any Claude Code sends");
        }
        ClaudeHookState::write(*input, invocation.paths.supportFolder());
    } catch (const std::exception&) {
        invocation.error()
            << AppStrings::standard(invocation.defaults(), invocation.environment).text(InterfaceText::hookSaveFailed)
            << '\n';
    }
}

} // namespace orvane

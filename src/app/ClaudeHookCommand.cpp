#include "app/ClaudeHookCommand.h"

#include "agents/AgentAdapters.h"
#include "model/AppStrings.h"
#include "platform/Paths.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <stdexcept>

namespace orvane {
namespace {

std::string everything(std::istream& input)
{
    std::string data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    if (input.bad()) {
        throw std::runtime_error("cannot read the hook event from standard input");
    }
    return data;
}

} // namespace

// Claude Code waits for the hook and may treat a failure status as an error of its own, so a
// failure only says so on standard error.
void ClaudeHookCommand::run(const Invocation& invocation)
{
    try {
        AgentAdapters::writeClaudeHook(everything(invocation.input), invocation.paths.supportFolder());
    } catch (const std::exception&) {
        invocation.error
            << AppStrings::standard(invocation.defaults(), invocation.environment).text(InterfaceText::hookSaveFailed)
            << '\n';
    }
}

} // namespace orvane

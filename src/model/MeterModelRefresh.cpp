#include "model/MeterModel.h"
#include "platform/UserDefaults.h"
#include "text/TextFormat.h"

namespace orvane {

void MeterModel::refresh()
{
    usageRefresh.start();
}

void MeterModel::cacheLetGo()
{
    usageRefresh.cacheLetGo();
    cacheStartedOver = true;
    status = std::string(InterfaceTexts::chinese(InterfaceText::cacheStartedOver));
    callChange();
}

void MeterModel::refreshSucceeded(const UsageRefresh::Passed& result)
{
    const bool wasLoading = *loading;
    // A still pass assigns nothing: every assignment has the views read the model again.
    if (wasLoading) {
        loading = false;
    }
    cacheUnopened = false;
    std::string passed = passStatus(result);
    const bool statusChanged = passed != *status;
    if (statusChanged) {
        status = std::move(passed);
    }
    cacheStartedOver = false;
    // The follow step below tells of a change only when what it shows changed.
    if (wasLoading || statusChanged) {
        callChange();
    }
    if (!result.sessions) {
        followViewedThread(true);
        return;
    }
    knownSessions = *result.sessions;
    // A window whose session only now reached the cache is recognised again.
    if (attachedHost) {
        const AgentHostIdentity host = *attachedHost;
        attach(host);
    }
    followViewedThread(true);
}

std::string MeterModel::passStatus(const UsageRefresh::Passed& result) const
{
    if (settingsUnsaved()) {
        // Ahead of the cache's warnings: a choice the user made is lost at the next start.
        return std::string(InterfaceTexts::chinese(InterfaceText::saveSettingsFailed));
    }
    if (cacheStartedOver) {
        return std::string(InterfaceTexts::chinese(InterfaceText::cacheStartedOver));
    }
    if (!result.warnings.empty()) {
        return result.warnings.front();
    }
    return formatText(InterfaceTexts::chinese(InterfaceText::logFiles), {static_cast<std::int64_t>(result.fileCount)});
}

bool MeterModel::settingsUnsaved() const
{
    return services.defaults->writeFailure() || languageDefaults.writeFailure();
}

void MeterModel::refreshFailed(const UsageRefresh::Failed& failure)
{
    cacheUnopened = failure.unopened;
    loading = false;
    status = formatText(InterfaceTexts::chinese(InterfaceText::readFailed), {failure.description});
    callChange();
}

} // namespace orvane

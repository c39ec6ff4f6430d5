/*
 * Reads quotas on a background queue and keeps the latest results for the row titles. A refresh
 * posts two results to the main queue, the captured quotas first and Codex second; the second one
 * ends the round. Titles use only stored values, so they never wait for a read. No lock guards the
 * members, and the results are stored on the main queue, so the other methods that touch them
 * belong there too.
 */
#include "app/QuotaRows.h"

#include "base/IcuStatus.h"
#include "model/AppStrings.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <unicode/numfmt.h>

namespace orvane {
namespace {

// Window lengths in minutes: 5 × 60 and 7 × 24 × 60.
constexpr int fiveHourMinutes = 300;
constexpr int weeklyMinutes = 10'080;
constexpr std::string_view noValue = "—";

// A remaining fraction as a percentage with up to two fraction digits, in the interface's locale.
std::string percentText(double fraction, const std::string& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::NumberFormat> format(
        icu::NumberFormat::createPercentInstance(icu::Locale(locale.c_str()), status));
    // The status is checked before the pointer is used, since ICU may give no formatter on
    // failure.
    checkIcu(status, "ICU number formatting failed");
    // In an English locale 0.5 becomes "50%" and 0.1234 becomes "12.34%".
    format->setMinimumFractionDigits(0);
    format->setMaximumFractionDigits(2);
    icu::UnicodeString formatted;
    format->format(fraction, formatted);
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

} // namespace

// The object must be owned by a shared pointer: refresh takes a weak pointer to itself, which
// would otherwise be empty, and the results would be dropped.
std::shared_ptr<QuotaRows> QuotaRows::create(Readers readers, SerialQueue& background, MainQueue& mainQueue,
                                             std::function<double()> now)
{
    return std::make_shared<QuotaRows>(Token {}, std::move(readers), background, mainQueue, std::move(now));
}

QuotaRows::QuotaRows(Token, Readers readers, SerialQueue& background, MainQueue& mainQueue, std::function<double()> now)
    : readers(std::move(readers))
    , background(background)
    , mainQueue(mainQueue)
    , now(std::move(now))
{
}

bool QuotaRows::refresh()
{
    const double started = now();
    if (quotaRefreshInProgress) {
        return false;
    }
    // Spacing counts from the start of the last accepted attempt, whether or not it brought a
    // value; refused calls do not move it.
    if (quotaAttemptedAt && started - *quotaAttemptedAt < minimumSpacing) {
        return false;
    }
    quotaAttemptedAt = started;
    // Looked up before the flag is set: if this throws, no round is left marked as running, though
    // the attempt still counts for the spacing.
    const auto executable = readers.codexExecutable();
    quotaRefreshInProgress = true;
    // The readers are copied so the block needs nothing of this object until it posts back.
    background.async([weak = weak_from_this(), readers = readers, executable, &mainQueue = mainQueue] {
        std::map<AgentSource, AgentQuota> captured;
        for (const AgentSource source : {AgentSource::claude, AgentSource::antigravity}) {
            if (auto quota = readers.captured(source)) {
                captured.emplace(source, std::move(*quota));
            }
        }
        // Posted before the Codex read, so the captured values need not wait for it. The weak
        // pointer is locked only on the main queue, and a result for an object that is gone is
        // dropped.
        mainQueue.post([weak, captured = std::move(captured)]() mutable {
            if (const auto rows = weak.lock()) {
                rows->storeCaptured(std::move(captured));
            }
        });
        // Without an executable nothing is read, but the empty result is still posted, because
        // storing it is what clears the in-progress flag.
        auto codex = executable ? readers.codex(*executable) : std::nullopt;
        mainQueue.post([weak, codex = std::move(codex)]() mutable {
            if (const auto rows = weak.lock()) {
                rows->storeCodex(std::move(codex));
            }
        });
    });
    return true;
}

void QuotaRows::storeCaptured(std::map<AgentSource, AgentQuota> captured)
{
    // A source whose read gave nothing loses its old value.
    providerQuota = std::move(captured);
    if (onUpdate) {
        onUpdate();
    }
}

void QuotaRows::storeCodex(std::optional<CodexQuota> quota)
{
    // Cleared after a failed read too, and before the callback, which therefore sees the round as
    // finished.
    quotaRefreshInProgress = false;
    // A failed read keeps the earlier value and its time; freshness decides whether it shows.
    if (quota) {
        codexQuota = std::move(quota);
        quotaUpdatedAt = now();
    }
    if (onUpdate) {
        onUpdate();
    }
}

std::optional<double> QuotaRows::remaining(AgentSource source, int minutes, double at) const
{
    if (source == AgentSource::codex) {
        // The age must be strictly below the limit. Only Codex is aged here, as a failed read
        // leaves its old value in place.
        const bool fresh = quotaUpdatedAt && at - *quotaUpdatedAt < codexFreshness;
        return fresh && codexQuota ? codexQuota->remaining(minutes, at) : std::nullopt;
    }
    const auto found = providerQuota.find(source);
    return found == providerQuota.end() ? std::nullopt : found->second.remaining(minutes, at);
}

std::string QuotaRows::title(std::size_t index, const AppStrings& strings) const
{
    const AgentSource source = quotaSources.at(index);
    // One clock reading serves both windows, so the two figures in a row refer to the same moment.
    const double at = now();
    std::string label(AgentSources::name(source));
    if (const auto found = providerQuota.find(source); found != providerQuota.end() && found->second.group) {
        label += " (" + *found->second.group + ")";
    }
    // A missing fraction shows the dash, while a fraction of 0 is a value and shows as zero
    // percent.
    const auto shown = [&](int minutes) {
        const auto fraction = remaining(source, minutes, at);
        return fraction ? percentText(*fraction, strings.locale()) : std::string(noValue);
    };
    return strings.format(InterfaceText::quotaRow, label, shown(fiveHourMinutes), shown(weeklyMinutes));
}

} // namespace orvane

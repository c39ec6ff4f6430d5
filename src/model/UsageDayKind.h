#pragma once

namespace orvane {

// Whether a day title heads the day's token total or its per-model usage.
enum class UsageDayKind { total, models };

} // namespace orvane

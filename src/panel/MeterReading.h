#pragma once

#include "model/AppStrings.h"
#include "store/UsageSnapshot.h"

#include <optional>
#include <string>

namespace orvane {

class MeterModel;

// What the panel shows, read from the model once per update and handed to both copies of the
// column, so derived labels (some of which format dates) are worked out once.
struct MeterReading
{
    AppStrings strings;
    std::string locale;
    std::string agentName;
    bool followsWindow = true;
    bool loading = true;
    UsageSnapshot snapshot;
    std::string runtimeLabel;
    bool showsTodayPeakSpeed = true;
    std::string historyDate;
    bool usageUnavailable = false;
    bool manualSessionSelection = false;
    bool dayLoading = true;
    std::string emptyRecordsLabel;
    double backgroundOpacity = 0.9;
    bool showingOpacity = false;

    // `previous` lends its formatted date when the time and the language are the same.
    static MeterReading read(const MeterModel& model, const MeterReading* previous = nullptr);
};

} // namespace orvane

/*
 * Copies what the panel shows out of the model in one pass, reusing the previous reading's
 * formatted history date while it still holds.
 */
#include "panel/MeterReading.h"

#include "model/MeterModel.h"

namespace orvane {

MeterReading MeterReading::read(const MeterModel& model, const MeterReading* previous)
{
    MeterReading reading;
    reading.strings = model.strings();
    reading.locale = reading.strings.locale();
    reading.agentName = model.agent->name;
    reading.followsWindow = *model.followsWindow;
    reading.loading = *model.loading;
    reading.snapshot = *model.snapshot;
    reading.runtimeLabel = model.runtimeLabel();
    reading.showsTodayPeakSpeed = *model.showsTodayPeakSpeed;
    // Locale and snapshot must be filled in before this comparison. With no previous reading, or
    // when either the language or the time differs, the date is formatted anew.
    if (previous && previous->locale == reading.locale
        && previous->snapshot.historySpeedTime == reading.snapshot.historySpeedTime) {
        reading.historyDate = previous->historyDate;
    } else {
        reading.historyDate = model.historyDate();
    }
    reading.usageUnavailable = model.usageUnavailable();
    reading.manualSessionSelection = model.manualSessionSelection();
    reading.dayLoading = model.dayLoading();
    reading.emptyRecordsLabel = model.emptyRecordsLabel();
    reading.backgroundOpacity = *model.backgroundOpacity;
    reading.showingOpacity = *model.showingOpacity;
    return reading;
}

} // namespace orvane

#include "gui/sea_tick.h"

#include "experiment/experiment.h"
#include "experiment/step.h"
#include "geometry/format.h"
#include "sea/field.h"
#include "window/view.h"

namespace zarnia {

std::string SeaStatus::text() const {
    std::string all;
    for (const Piece& piece : pieces) all += piece.text;
    return all;
}

namespace {

// Colours of the status strip (colour table indices).
constexpr int ClockColour = 11, PauseColour = 23, LagColour = 18, JamColour = 7;

}  // namespace

SeaStatus seaStatus(const Field& field, const DayTime& clock) {
    SeaStatus status;
    CalendarDate date = calendarDate(clock.day);
    // angleText keeps its text in one buffer: each use is copied before the next.
    std::string time = angleText(clock.hours, 3, HourUnit);
    status.pieces.push_back(
        {ClockColour, format("%04d %s %02d, %s%s <= %d", date.year, monthName(date.month), date.day,
                             weekdayName(clock.day), time.c_str(), field.stepCount)});
    if (field.pauseFlag || field.stopFlag)
        status.pieces.push_back({PauseColour, field.stopFlag ? " <стоп>" : " <pause>"});
    // The model lags the clock by more than a second.
    if (field.elapsedHours * 3600 - field.modelTime > 1) {
        std::string elapsed = format(" {%s", angleText(field.elapsedHours, 3, HourUnit));
        std::string lag =
            format("%s}", angleText(field.modelTime / 3600 - field.elapsedHours, 3, DegreeUnit));
        status.pieces.push_back({LagColour, elapsed + lag});
    }
    if (field.reentryCount > 0)
        status.pieces.push_back({JamColour, format(" %d=затор", field.reentryCount)});
    return status;
}

void seaTimer(Experiment& ex, const DayTime& clock, int modifiers) {
    Field& field = ex.field;
    field.pauseFlag = modifiers & CtrlModifiers;
    if (field.pauseFlag) {
        // Held: the start moves with the clock so that the elapsed time stays.
        field.stopFlag = modifiers & ShiftModifiers;
        field.startClock = {clock.day, clock.hours - field.elapsedHours};
    } else if (field.stopFlag) {
        // Stopped: the elapsed time is kept equal to the model time.
        field.startClock = {clock.day, clock.hours - field.modelTime / 3600};
    } else {
        if (field.reentryCount != 0) {
            ++field.reentryCount;
            return;
        }
        field.reentryCount = 1;
        field.elapsedHours =
            (clock.hours - field.startClock.hours) + 24.0 * (clock.day - field.startClock.day);
        advance(ex);
        field.reentryCount = 0;
        return;
    }
    normalizeHours(field.startClock);
}

void addExperimentKey(const Experiment& ex, PictureKey& key) {
    const Field& f = ex.field;
    const Hull& h = ex.hull;
    auto count = [&key](long long n) { key.add(static_cast<std::uint64_t>(n)); };
    auto point = [&key](const Point& p) {
        key.add(p.x);
        key.add(p.y);
        key.add(p.z);
    };
    count(f.stepCount);
    key.add(f.modelTime);
    count(f.seaMode);
    count(f.pauseFlag);
    count(f.stopFlag);
    key.add(f.groupFactor);
    key.add(f.length);
    key.add(f.width);
    count(f.columns);
    count(f.rows);
    for (const WaveTrain& train : f.trains) {
        key.add(train.length);
        key.add(train.height);
        key.add(train.speed);
        count(train.regular);
        point(train.axes().x);
    }
    // The ship: its orders, where it is and how it lies, its hull and model.
    key.add(h.course);
    key.add(h.orderedSpeed);
    key.add(h.turnRate);
    key.add(h.shipSpeed);
    count(h.hydroModel);
    key.add(h.metacentricHeight);
    key.add(h.draught);
    key.add(h.length);
    key.add(h.breadth);
    point(h.position);
    point(h.axes.x);
    point(h.axes.y);
    point(h.axes.z);
    count(h.track.count());
    count(h.hullName ? static_cast<long long>(h.hullName->size()) : -1);
    count(static_cast<long long>(h.hullPath.size()));
    count(ex.display.drawMode);
    key.add(ex.display.sampleLength);
    count(ex.altHeld);
}

}  // namespace zarnia

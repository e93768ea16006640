// Clock, calendar and sexagesimal text.
//
// Dates are Julian day numbers (day 2299161 is 15 October 1582, the first day of the Gregorian
// calendar; earlier days are Julian-calendar dates). The time of day is hours in a double: the wall
// clock is read once, and from then on the time runs on the processor clock, which keeps it to the
// millisecond. Angles and times of day are written and read in sexagesimal notation: degrees or
// hours, minutes, seconds.
//
// The clock is injectable: an experiment or a test replaces the clock source, so nothing that
// depends on time needs the real wall clock.
#pragma once

#include <cstdint>

namespace zarnia {

// A moment: Julian day number and time of day in hours (0 ≤ hours < 24 after normalizeHours).
struct DayTime {
    std::int32_t day = 0;
    double hours = 0;
};

// ---- Clock source -------------------------------------------------------------------------------

// Local wall-clock date and time.
struct LocalTime {
    int year = 0;    // historical years before year 1 are negative, there is no year 0
    int month = 1;   // 1…12
    int day = 1;     // 1…31
    int hour = 0;    // 0…23
    int minute = 0;  // 0…59
    double second = 0;
};

// Where the time comes from: the local wall clock, and a processor clock in milliseconds that runs
// steadily from an arbitrary origin.
struct ClockSource {
    LocalTime (*localTime)() = nullptr;
    double (*processorMs)() = nullptr;
};

// The system's clocks: local time of the calendar clock, and a monotonic clock counted from its
// first reading.
ClockSource systemClock();
// Replaces the clock source (a null member takes the system's) and forgets the clock offset, so the
// next now () reads the wall clock of the new source.
void setClockSource(const ClockSource& source);
// The clock source in use.
ClockSource clockSource();

// ---- Calendar and clock -------------------------------------------------------------------------

// Day number of a calendar date: Julian calendar up to 4 October 1582, Gregorian from
// 15 October 1582 on. Years before year 1 are negative (−1 is 1 BC).
std::int32_t julianDay(int month, int day, int year);

struct CalendarDate {
    int month = 1;
    int day = 1;
    int year = 1;
};
// Calendar date of a day number (the inverse of julianDay).
CalendarDate calendarDate(std::int32_t julianDayNumber);

// Day number of the local date.
std::int32_t today();
// Time of day in hours from the processor clock and the clock offset set by the first now ().
double clockHours();
// The local day and time of day. The first call reads the wall clock and sets the clock offset;
// later calls take the time of day from the processor clock.
DayTime now();
// Brings hours into 0 ≤ hours < 24, moving whole days into day. Hours that are not finite, or so
// large that the day number cannot hold them, are left as they are.
void normalizeHours(DayTime& time);

// A step for a scale over span on the 1–2–5 sequence, about a fifth of the span. A span that is
// not positive and finite gives NaN (no step).
double niceStep(double span);

// ---- Names --------------------------------------------------------------------------------------

// "январь" … "декабрь" for 1…12; an empty text for any other number.
const char* monthName(int month);
// "понедельник" … "воскресенье": the weekday of a day number (day mod 7, 0 is Monday), so the
// indices 0…6 give the names in order too.
const char* weekdayName(std::int32_t day);

// ---- Sexagesimal text ---------------------------------------------------------------------------

// Unit marks written after whole degrees and whole hours.
constexpr const char* DegreeUnit = "°";
constexpr const char* HourUnit = "ⁿ";

// The value reduced to −180…180 as sign character ("-" or a blank) and sexagesimal text:
// precision 1 whole units, 2 with minutes, 3 with minutes and seconds; negative precision adds
// hundredths of the last unit, 0 is taken as −3 and values beyond ±3 as ±3. unit is written after
// the whole units. The last place is rounded. A value that is not a number gives " --".
// The result lives in a program-wide buffer until the next angleText.
const char* angleText(double value, int precision, const char* unit);

// Reads an angle or time of day in sexagesimal notation ("12°30'", "12°30'45\"", "12°5" = 12.5,
// "12:30" = 12.3, "-0°30'", or a plain number) and stores it in value; returns the position after
// the parsed text. An empty or blank text leaves value unchanged.
const char* parseAngle(const char* text, double& value);

}  // namespace zarnia

#include "console/clock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <string>

#include "console/text.h"

namespace zarnia {

namespace {

// ---- Clock source and offset --------------------------------------------------------------------

LocalTime systemLocalTime() {
    std::time_t seconds = std::time(nullptr);
    std::tm local{};
    localtime_r(&seconds, &local);
    LocalTime t;
    t.year = local.tm_year + 1900;
    t.month = local.tm_mon + 1;
    t.day = local.tm_mday;
    t.hour = local.tm_hour;
    t.minute = local.tm_min;
    t.second = local.tm_sec;
    return t;
}

// Milliseconds of a steady clock since its first reading in this process.
double systemProcessorMs() {
    using Clock = std::chrono::steady_clock;
    static const Clock::time_point origin = Clock::now();
    return std::chrono::duration<double, std::milli>(Clock::now() - origin).count();
}

ClockSource currentSource = {systemLocalTime, systemProcessorMs};

// Milliseconds that, added to the processor clock, give the time of day; 0 until the first now ().
double clockOffsetMs = 0;

constexpr double MsPerHour = 3600000;
constexpr double HoursPerDay = 24;

// Day numbers held in 32 bits; larger results are clamped rather than overflowing.
std::int32_t clampDay(double day) {
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    if (!(day >= low)) return std::numeric_limits<std::int32_t>::min();
    if (day > high) return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(day);
}

// ---- Calendar -----------------------------------------------------------------------------------

// The first Gregorian date, 15 October 1582, as (year × 12 + month) × 31 + day.
constexpr long long GregorianStartKey = 588829;
// The last Julian-calendar day number (4 October 1582).
constexpr long long LastJulianDay = 2299160;

// ---- Names --------------------------------------------------------------------------------------

constexpr const char* MonthNames[13] = {
    "",       "январь", "февраль", "март",     "апрель",  "май",     "июнь",
    "июль",   "август", "сентябрь", "октябрь", "ноябрь",  "декабрь",
};

constexpr const char* WeekdayNames[7] = {
    "понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье",
};

// ---- Sexagesimal text ---------------------------------------------------------------------------

// Half of the last written unit, in units: half a unit (a hair less, so that exact halves keep
// their whole number), half a minute and half a second.
constexpr double HalfUnit[4] = {0, 0.499999999, 0.008333333333, 0.0001388888888};

enum class Mark { None, Units, Minutes, Seconds };

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits read as a decimal fraction (as if preceded by a point). Digits beyond what a double can
// hold are read but ignored.
double readFraction(const char*& p) {
    double digits = 0, scale = 1;
    for (; isDigit(*p); ++p) {
        if (scale < 1e18) {
            digits = digits * 10 + (*p - '0');
            scale *= 10;
        }
    }
    return digits / scale;
}

// A number: digits, optionally "." or "," and fraction digits; no digits read as 0.
double readNumber(const char*& p) {
    double whole = 0;
    for (; isDigit(*p); ++p) whole = whole * 10 + (*p - '0');
    if (*p == '.' || *p == ',') {
        ++p;
        whole += readFraction(p);
    }
    return whole;
}

double unitsOf(Mark mark) {
    switch (mark) {
    case Mark::Minutes: return 1.0 / 60;
    case Mark::Seconds: return 1.0 / 3600;
    default: return 1;
    }
}

}  // namespace

// ---- Clock source -------------------------------------------------------------------------------

ClockSource systemClock() { return {systemLocalTime, systemProcessorMs}; }

void setClockSource(const ClockSource& source) {
    currentSource.localTime = source.localTime ? source.localTime : systemLocalTime;
    currentSource.processorMs = source.processorMs ? source.processorMs : systemProcessorMs;
    clockOffsetMs = 0;
}

ClockSource clockSource() { return currentSource; }

// ---- Calendar -----------------------------------------------------------------------------------

std::int32_t julianDay(int month, int day, int year) {
    // Computed in 64 bits and doubles, so that no argument can overflow on the way.
    long long y = year < 0 ? static_cast<long long>(year) + 1 : year;  // no year 0
    long long jy = y, jm = static_cast<long long>(month) + 1;
    if (month <= 2) {
        jy = y - 1;
        jm = static_cast<long long>(month) + 13;
    }
    double j = std::trunc(std::floor(365.25 * static_cast<double>(jy)) +
                          std::floor(30.6001 * static_cast<double>(jm)) + 1720995 + day);
    // From 15 October 1582 on, the Gregorian correction: the dropped leap days of the centuries.
    if ((y * 12 + month) * 31 + day >= GregorianStartKey) {
        long long a = static_cast<long long>(0.01 * static_cast<double>(jy));
        j += static_cast<double>(2 - a + a / 4);
    }
    return clampDay(j);
}

CalendarDate calendarDate(std::int32_t julianDayNumber) {
    long long j = julianDayNumber;
    // Gregorian days: undo the century correction first.
    if (j > LastJulianDay) {
        long long alpha =
            static_cast<long long>((static_cast<double>(j - 1867216) - 0.25) / 36524.25);
        j += 1 + alpha - alpha / 4;
    }
    long long c =
        static_cast<long long>((static_cast<double>(j - 2438346) - 122.1) / 365.25 + 6680);
    long long e = j + 1524 - 365 * c - c / 4;
    long long f = static_cast<long long>(static_cast<double>(e) / 30.6001);
    CalendarDate date;
    date.day = static_cast<int>(e - static_cast<long long>(30.6001 * static_cast<double>(f)));
    date.month = static_cast<int>(f - 1 > 12 ? f - 13 : f - 1);
    long long year = c - 4715;
    if (date.month > 2) --year;
    if (year <= 0) --year;  // no year 0
    date.year = static_cast<int>(year);
    return date;
}

// ---- Clock --------------------------------------------------------------------------------------

std::int32_t today() {
    LocalTime t = currentSource.localTime();
    return julianDay(t.month, t.day, t.year);
}

double clockHours() {
    return std::fmod((clockOffsetMs + currentSource.processorMs()) / MsPerHour, HoursPerDay);
}

DayTime now() {
    DayTime time;
    if (clockOffsetMs == 0) {
        // One reading of the wall clock gives both the date and the time of day; from then on
        // the processor clock keeps the time.
        LocalTime t = currentSource.localTime();
        time.day = julianDay(t.month, t.day, t.year);
        time.hours = t.hour + (t.minute + t.second / 60) / 60;
        clockOffsetMs = time.hours * MsPerHour - currentSource.processorMs();
    } else {
        time.day = today();
        time.hours = clockHours();
    }
    return time;
}

void normalizeHours(DayTime& time) {
    double hours = time.hours;
    if (!std::isfinite(hours)) return;
    // Whole days from the exact remainder, so that the days and the rest always add up.
    double days, rest;
    if (hours >= HoursPerDay) {
        rest = std::fmod(hours, HoursPerDay);
        days = std::round((hours - rest) / HoursPerDay);
    } else if (hours < 0) {
        double back = std::fmod(-hours, HoursPerDay);
        days = -std::round((-hours - back) / HoursPerDay) - 1;
        rest = HoursPerDay - back;
        // An exact multiple of a day back is the start of the following day, not hour 24.
        if (rest >= HoursPerDay) {
            rest -= HoursPerDay;
            days += 1;
        }
    } else {
        return;
    }
    double day = static_cast<double>(time.day) + days;
    constexpr double lowestDay = std::numeric_limits<std::int32_t>::min();
    constexpr double highestDay = std::numeric_limits<std::int32_t>::max();
    if (day < lowestDay || day > highestDay) return;
    time.day = static_cast<std::int32_t>(day);
    time.hours = rest;
}

double niceStep(double span) {
    if (!(span > 0) || !std::isfinite(span)) return std::numeric_limits<double>::quiet_NaN();
    int exponent = static_cast<int>(std::floor(std::log10(span)));
    // Mantissa 1 ≤ m < 10, by division rather than by 10^(fraction of the logarithm), so that
    // round spans such as 3000 give exactly 3; a logarithm a hair off is corrected.
    auto power = [](int e) { return std::pow(10.0, e); };
    auto scaled = [&](double value, int e) {
        return e >= 0 ? value / power(e) : value * power(-e);
    };
    double m = scaled(span, exponent);
    if (m >= 10) {
        ++exponent;
        m = scaled(span, exponent);
    } else if (m < 1) {
        --exponent;
        m = scaled(span, exponent);
    }
    // Step digit and its power of ten: 2, 1, 0.5 or 0.2 times 10^exponent.
    int digit;
    int e = exponent;
    if (m > 6) {
        digit = 2;
    } else if (m > 3) {
        digit = 1;
    } else if (m > 1.5) {
        digit = 5;
        --e;
    } else {
        digit = 2;
        --e;
    }
    return e >= 0 ? digit * power(e) : digit / power(-e);
}

// ---- Names --------------------------------------------------------------------------------------

const char* monthName(int month) { return month >= 1 && month <= 12 ? MonthNames[month] : ""; }

const char* weekdayName(std::int32_t day) { return WeekdayNames[(day % 7 + 7) % 7]; }

// ---- Sexagesimal text ---------------------------------------------------------------------------

const char* angleText(double value, int precision, const char* unit) {
    static std::string text;
    text.clear();
    if (!unit) unit = "";
    double x = std::remainder(value, 360.0);
    if (std::isnan(x)) {
        text = " --";
        return text.c_str();
    }
    text += x < 0 ? '-' : ' ';
    x = std::fabs(x);
    if (precision == 0) precision = -3;
    precision = std::clamp(precision, -3, 3);
    int places = std::abs(precision);    // 1 units, 2 minutes, 3 seconds
    bool hundredths = precision < 0;     // hundredths of the last unit follow
    // Round the last written place by adding half of it.
    x += hundredths ? 0.01 * HalfUnit[places] : HalfUnit[places];

    char digits[16];
    auto write = [&](int number, const char* format, const char* mark) {
        std::snprintf(digits, sizeof digits, format, number);
        text += digits;
        text += mark;
    };
    int whole = static_cast<int>(x);
    double f = x - whole;
    bool written = false;
    if (whole != 0 || places == 1) {
        write(whole, "%d", unit);
        written = true;
    }
    if (places >= 2) {
        int minutes = static_cast<int>(60 * f);
        if (minutes != 0 || (!written && places == 2) || (written && hundredths)) {
            write(minutes, "%02d", "'");
            written = true;
        }
        f = 60 * f - minutes;
        if (places == 3) {
            int seconds = static_cast<int>(60 * f);
            if (seconds != 0 || hundredths || !written) {
                write(seconds, "%02d", "\"");
                written = true;
            }
            f = 60 * f - seconds;
        }
    }
    if (hundredths) {
        int k = static_cast<int>(100 * f);
        if (k != 0) write(k, "%02d", "");
    }
    return text.c_str();
}

const char* parseAngle(const char* text, double& value) {
    if (!text) return text;
    const char* p = text;
    while (static_cast<unsigned char>(*p) >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
    if (*p == '\0') return p;
    bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;

    double total = 0;
    Mark last = Mark::None;
    for (;;) {
        const char* numberStart = p;
        double n = readNumber(p);
        DosChar mark = dosChar(p);
        // Each mark is accepted only in the order units, minutes, seconds; one out of order ends
        // the text (the number before it is dropped).
        if (mark.code == ':' || mark.code == DosDegree) {
            p = mark.next;
            if (last != Mark::None) break;
            total += n;
            last = Mark::Units;
        } else if (mark.code == '\'') {
            p = mark.next;
            if (last == Mark::Minutes || last == Mark::Seconds) break;
            total += n / 60;
            last = Mark::Minutes;
        } else if (mark.code == '"') {
            p = mark.next;
            if (last == Mark::Seconds) break;
            total += n / 3600;
            last = Mark::Seconds;
        } else {
            if (last == Mark::None) {
                // A plain number; the character that ended it is taken too.
                total = n;
                p = mark.next;
            } else {
                // Digits after the last mark are a decimal fraction of its unit: 12°5 is 12.5°.
                p = numberStart;
                total += readFraction(p) * unitsOf(last);
            }
            break;
        }
    }
    value = negative ? -total : total;
    return p;
}

}  // namespace zarnia

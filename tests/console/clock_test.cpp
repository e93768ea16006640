/*
 * Checks calendar conversion, a replaceable clock, the choice of round steps and the writing and
 * reading of sexagesimal angles. Inverse operations are played against each other: a day number
 * becomes a date and goes back, and an angle is written as text and parsed again. The clock
 * fixture swaps both time sources for plain functions that return shared variables, so a test
 * moves time by assigning to them. It installs them before each of its tests and puts the system
 * clock back afterwards, because the source outlives a single test.
 */
#include "console/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace zarnia;

// ---- Calendar -----------------------------------------------------------------------------------

TEST(Calendar, KnownDaysBothWays) {
    struct Case {
        int month, day, year;
        std::int32_t number;
    };
    // Day numbers run without a gap while the dates have two jumps: 4 October 1582 is followed by
    // 15 October, and year −1 by year 1, since there is no year 0.
    const Case cases[] = {
        {1, 1, 2000, 2451545},   {2, 29, 2000, 2451604},  {3, 1, 2000, 2451605},
        {12, 31, 1999, 2451544}, {3, 1, 1900, 2415080},   {2, 29, 2024, 2460370},
        {3, 1, 1600, 2305508},
        // The calendar reform: 4 October 1582 (Julian) is followed by 15 October (Gregorian).
        {10, 15, 1582, 2299161}, {10, 4, 1582, 2299160},
        {3, 1, 1000, 2086368},   {1, 1, 1, 1721424},     {12, 31, -1, 1721423},
        {1, 1, -4713, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                     std::to_string(c.day));
        EXPECT_EQ(julianDay(c.month, c.day, c.year), c.number);
        CalendarDate date = calendarDate(c.number);
        EXPECT_EQ(date.month, c.month);
        EXPECT_EQ(date.day, c.day);
        EXPECT_EQ(date.year, c.year);
    }
}

TEST(Calendar, EveryDayFollowsThePreviousOneFrom4713BcTo3000) {
    auto isLeap = [](int year, bool gregorian) {
        int y = year < 0 ? year + 1 : year;  // astronomical year: 1 BC is year 0
        if (!gregorian) return y % 4 == 0;
        return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    };
    const int monthDays[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    CalendarDate previous = calendarDate(0);
    int failures = 0;
    // Five failures end the loop, so a broken conversion does not print millions of lines; the
    // check for year 3000 then fails as well.
    for (std::int32_t j = 1; j <= 2817152 && failures < 5; ++j) {
        CalendarDate d = calendarDate(j);
        CalendarDate expected = previous;
        // The day before decides the month length. Switching the leap rule at the reform day is
        // exact enough because the rule matters only in February, and 1582 is a common year under
        // both rules.
        int length = monthDays[previous.month] +
                     (previous.month == 2 && isLeap(previous.year, j > 2299161));
        if (j == 2299161) {
            expected.day = 15;  // the ten days dropped by the reform
        } else if (++expected.day > length) {
            expected.day = 1;
            if (++expected.month > 12) {
                expected.month = 1;
                expected.year = expected.year == -1 ? 1 : expected.year + 1;
            }
        }
        bool same = d.day == expected.day && d.month == expected.month && d.year == expected.year;
        bool back = julianDay(d.month, d.day, d.year) == j;
        if (!same || !back) {
            ++failures;
            ADD_FAILURE() << "day " << j << ": " << d.year << "-" << d.month << "-" << d.day;
        }
        // Carrying on from the returned date, not the expected one, keeps a single wrong day from
        // making all later days fail.
        previous = d;
    }
    EXPECT_EQ(previous.year, 3000);
    EXPECT_EQ(failures, 0);
}

TEST(Calendar, MonthAndWeekdayNames) {
    EXPECT_STREQ(monthName(1), "январь");
    EXPECT_STREQ(monthName(5), "май");
    EXPECT_STREQ(monthName(12), "декабрь");
    EXPECT_STREQ(monthName(0), "");
    EXPECT_STREQ(monthName(13), "");
    // Remainder 0 is Monday, so 5 is Saturday. Day −1 must still give Sunday, although the %
    // operator yields −1 for it and not 6.
    EXPECT_EQ(2451545 % 7, 5);
    EXPECT_STREQ(weekdayName(2451545), "суббота");    // 1 January 2000
    EXPECT_STREQ(weekdayName(2299161), "пятница");    // 15 October 1582
    EXPECT_STREQ(weekdayName(0), "понедельник");
    EXPECT_STREQ(weekdayName(6), "воскресенье");
    EXPECT_STREQ(weekdayName(-1), "воскресенье");
}

// ---- Clock --------------------------------------------------------------------------------------

namespace {

// Plain functions carry no state of their own, so the fake readings live here, where both the
// tests and the functions reach them.
LocalTime fakeLocal;
double fakeMs = 0;
LocalTime fakeLocalTime() { return fakeLocal; }
double fakeProcessorMs() { return fakeMs; }

}  // namespace

class Clock : public testing::Test {
protected:
    void SetUp() override {
        fakeLocal = LocalTime{2000, 1, 1, 14, 5, 9};
        fakeMs = 1000;
        setClockSource({fakeLocalTime, fakeProcessorMs});
    }
    void TearDown() override { setClockSource(systemClock()); }
};

TEST_F(Clock, FirstReadingTakesTheWallClockThenTheProcessorClockRuns) {
    DayTime t = now();
    EXPECT_EQ(t.day, 2451545);
    EXPECT_DOUBLE_EQ(t.hours, 14 + (5 + 9 / 60.0) / 60);
    EXPECT_STREQ(angleText(t.hours, 3, HourUnit), " 14ⁿ05'09\"");

    // The wall clock is not read again: only the processor clock moves the time.
    fakeLocal.minute = 59;
    // 90 minutes are 1.5 hours of processor time. Had the wall clock been read again, the changed
    // minute would show up as 14:59.
    fakeMs += 90 * 60000.0;
    EXPECT_NEAR(clockHours(), t.hours + 1.5, 1e-9);
    EXPECT_NEAR(now().hours, t.hours + 1.5, 1e-9);

    // Past midnight the hours wrap; the date comes from the wall clock.
    fakeMs += 10 * 3600000.0;
    // 14.0858 + 11.5 passes 24 and wraps to about 1.5858. The wall clock already says 2 January,
    // so the wrap must not add a day of its own, which would give 2451547.
    fakeLocal.day = 2;
    DayTime later = now();
    EXPECT_EQ(later.day, 2451546);
    EXPECT_NEAR(later.hours, t.hours + 11.5 - 24, 1e-9);
    EXPECT_EQ(today(), 2451546);

    // A new source forgets the offset and reads its wall clock afresh.
    fakeLocal = LocalTime{2024, 2, 29, 6, 30, 0};
    setClockSource({fakeLocalTime, fakeProcessorMs});
    DayTime fresh = now();
    EXPECT_EQ(fresh.day, 2460370);
    EXPECT_DOUBLE_EQ(fresh.hours, 6.5);
}

TEST_F(Clock, SystemClockGivesATimeOfDay) {
    setClockSource(ClockSource{});  // null members: the system's clocks
    DayTime t = now();
    // 2460000 lies 370 days before 29 February 2024, so this needs a machine whose date is set
    // later than 24 February 2023.
    EXPECT_GT(t.day, 2460000);
    EXPECT_GE(t.hours, 0);
    EXPECT_LT(t.hours, 24);
    EXPECT_GE(clockHours(), 0);
}

TEST(NormalizeHours, MovesWholeDays) {
    struct Case {
        std::int32_t day;
        double hours;
        std::int32_t resultDay;
        double resultHours;
    };
    // Hours are brought into 0 ≤ h < 24 by rounding the day count down: −48.5 moves three days
    // back and leaves 72 − 48.5 = 23.5. For −1e-300, adding 24 would round to exactly 24, so the
    // result has to be hour 0 of the same day.
    const Case cases[] = {
        {100, 25.5, 101, 1.5}, {100, -1, 99, 23},    {100, 24, 101, 0},  {100, 48, 102, 0},
        {100, 12, 100, 12},    {100, 0, 100, 0},     {100, -48.5, 97, 23.5},
        // An exact multiple of a day back lands at hour 0 of the right day, not at hour 24.
        {100, -24, 99, 0},     {100, -72, 97, 0},    {100, -1e-300, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hours);
        DayTime t{c.day, c.hours};
        normalizeHours(t);
        EXPECT_EQ(t.day, c.resultDay);
        EXPECT_DOUBLE_EQ(t.hours, c.resultHours);
        EXPECT_GE(t.hours, 0);
        EXPECT_LT(t.hours, 24);
    }
    // NaN has no whole number of days, and 1e300 hours hold more days than a 32-bit number can; in
    // both cases the day must stay as it was.
    DayTime bad{5, NAN};
    normalizeHours(bad);
    EXPECT_EQ(bad.day, 5);
    DayTime huge{5, 1e300};
    normalizeHours(huge);
    EXPECT_EQ(huge.day, 5);
}

TEST(NiceStep, OneTwoFiveSequence) {
    struct Case {
        double span, step;
    };
    // The steps keep the span at roughly 3 to 7.5 divisions. The upper limits belong to the
    // smaller step: 1500 / 200 = 7.5 is still accepted, while 1501 moves on to 500.
    const Case cases[] = {
        {1000, 200}, {2000, 500}, {4000, 1000}, {7000, 2000}, {3000, 500}, {6000, 1000},
        {1500, 200}, {1501, 500}, {1, 0.2},     {9.99, 2},    {0.03, 0.005}, {0.07, 0.02},
        {1e-7, 2e-8},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(niceStep(c.span), c.step) << c.span;
    EXPECT_TRUE(std::isnan(niceStep(0)));
    EXPECT_TRUE(std::isnan(niceStep(-5)));
    EXPECT_TRUE(std::isnan(niceStep(INFINITY)));
}

// ---- Sexagesimal text ---------------------------------------------------------------------------

TEST(AngleText, Examples) {
    struct Case {
        double value;
        int precision;
        const char* unit;
        const char* text;
    };
    // Precision 1, 2 or 3 ends the text at degrees, minutes or seconds; a negative one adds
    // hundredths of that last unit after its mark, so 12.5125 at −2 is 30.75 minutes, written
    // 30'75. Angles are reduced to the nearest turn with ties going to the even one, which leaves
    // 180 alone but turns 540 into −180. Without a unit nothing separates degrees from minutes,
    // hence 730'.
    const Case cases[] = {
        {12.5, 2, "°", " 12°30'"},
        {-12.5, 2, "°", "-12°30'"},
        {0.5, 2, "°", " 30'"},
        {370, 1, "°", " 10°"},
        {14.0858, 3, "ⁿ", " 14ⁿ05'09\""},
        {12.9999, 2, "°", " 13°"},        // rounding carries into the degrees
        {12.0025, 3, "°", " 12°09\""},    // zero minutes are left out
        {0, 1, "°", " 0°"},
        {0, 2, "°", " 00'"},
        {0, 3, "°", " 00\""},
        {0, 0, "°", " 00\""},             // 0 is taken as −3
        {12.5125, -2, "°", " 12°30'75"},
        {12.5, -2, "°", " 12°30'"},
        {12.0001, -2, "°", " 12°00'01"},
        {12.25, -1, "°", " 12°25"},
        {1.5, -3, "°", " 1°30'00\""},
        {180, 1, "°", " 180°"},
        {540, 1, "°", "-180°"},
        {-0.0, 2, "°", " 00'"},
        {45, 9, "°", " 45°"},             // precision beyond 3 is taken as 3
        {7.5, 2, nullptr, " 730'"},
        {NAN, 2, "°", " --"},
        {INFINITY, 2, "°", " --"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(angleText(c.value, c.precision, c.unit), c.text)
            << c.value << " p=" << c.precision;
}

TEST(ParseAngle, Notations) {
    struct Case {
        const char* text;
        double value;
        const char* rest;  // what is left after the parsed part
    };
    // Digits after a mark with no mark of their own are decimals of the unit before: 12°5 is 12.5
    // degrees, not 5 minutes, and 30'45 is 30.45 minutes. This matches the hundredths that
    // angleText writes. A minus sign has to survive zero degrees, as in -0°30'.
    const Case cases[] = {
        {"12°30'", 12.5, ""},
        {"12°30'45\"", 12.5125, ""},
        {"12°5", 12.5, ""},
        {"12:30", 12.3, ""},
        {"-0°30'", -0.5, ""},
        {"  +5", 5, ""},
        {"7,25", 7.25, ""},
        {"-7.5", -7.5, ""},
        {"30'", 0.5, ""},
        {"12°30'45", 12.5 + 0.45 / 60, ""},
        {"12°30'15\"5 x", 12.5 + 15.5 / 3600, " x"},
        {"5 rest", 5, "rest"},           // the character ending a plain number is taken
        {"12°30'15'next", 12.5, "next"}, // minutes twice: the parse ends, 15 is dropped
        {"1°2°", 1, ""},
        {"1:2:3", 1, "3"},               // a second unit mark is out of order
        {"12° 5", 12, " 5"},
        {"12°5.5", 12.5, ".5"},
        {"14ⁿ05'", 14, "05'"},           // the hour mark is no unit mark here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // No case expects −999, so a parse that stores nothing is noticed.
        double value = -999;
        const char* end = parseAngle(c.text, value);
        EXPECT_NEAR(value, c.value, 1e-12);
        EXPECT_STREQ(end, c.rest);
    }
    for (const char* blank : {"", "  \t"}) {
        double value = 3;
        // This compares addresses, not text: blank input is consumed to its end and the caller's
        // value is left alone.
        EXPECT_EQ(parseAngle(blank, value), blank + std::strlen(blank));
        EXPECT_EQ(value, 3);
    }
}

TEST(ParseAngle, ReadsBackWhatAngleTextWrites) {
    const double values[] = {0,      0.5,      1.0 / 3,   12.5125,  -33.3333, 89.99999,
                             179.9,  -179.99,  45.00417,  7.77777,  -0.004,   359.9999,
                             1000.1, 14.0858,  -12.5,     0.999999};
    // Half of the last written place, in degrees, for precisions −3…3.
    auto halfPlace = [](int p) {
        // Entry 0 is never used, since precision 0 counts as −3. For −2 the result is 0.01 / 60 /
        // 2 degrees.
        const double place[4] = {0, 1, 1.0 / 60, 1.0 / 3600};
        int a = p == 0 ? 3 : std::abs(p);
        return (p <= 0 ? 0.01 : 1) * place[a] / 2;
    };
    for (double value : values) {
        for (int p = -3; p <= 3; ++p) {
            // The copy keeps the characters alive while end points into them.
            std::string text = angleText(value, p, DegreeUnit);
            double parsed = 0;
            const char* end = parseAngle(text.c_str(), parsed);
            EXPECT_EQ(*end, '\0') << text;
            // Whole turns are lost in writing, so 1000.1 comes back as 1000.1 − 1080 = −79.9.
            EXPECT_NEAR(parsed, std::remainder(value, 360), halfPlace(p) + 1e-9)
                << value << " p=" << p << " text " << text;
        }
    }
}

#include "experiment/protocol.h"

#include <stdio_ext.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "console/alert.h"
#include "console/clock.h"
#include "console/console.h"
#include "console/text.h"
#include "geometry/format.h"
#include "geometry/units.h"
#include "hydro/hydrostatics.h"
#include "hydro/motion.h"

namespace zarnia {

const char* const ProgramTitle = "Штормовая мореходность корабля (вычислительный эксперимент)";

const char* const SeaModelTexts[4] = {
    " чистое штилевое море без волнения и ветра",
    " моделирование гидродинамики на теоретическом волнении",
    " вычислительный эксперимент с отражением волн от корпуса",
    " эксперимент с учётом скоростей течений и дисперсией волн",
};

namespace {

constexpr double Degrees = DegreesPerRadian;
// Yaw within a sixteenth of a compass point counts as on course: π/32.
constexpr double OnCourseYaw = 0.09817477042468103;
// Turn rates of the steering mark: above about 3.05° a second the helm is hard over ("Б"),
// below about 2.95° it is easy ("M"), between them moderate ("P").
constexpr double HardTurnRate = 0.05324733311169141;
constexpr double EasyTurnRate = 0.05150151891130808;
// The registration bits: the eight quantities, and extremes only.
constexpr int QuantityBits = 255;
constexpr int ExtremesOnlyBit = 512;
// Width of the heave part of a record line, in characters.
constexpr int HeaveFieldWidth = 14;

// A setting line: stamped when the step count allows, and then without the line feed that
// begins its format, so that it continues the stamp.
template <class... Args>
void settingLine(Experiment& ex, const char* pattern, Args... args) {
    if (!ex.protocol.file) return;
    bool stamped = protocolStamp(ex, true);
    std::string line = format(pattern, args...);
    if (stamped && !line.empty() && line[0] == '\n') line.erase(0, 1);
    protocolWrite(ex.protocol, line);
}

const char* hydroModelName(int model) {
    return model >= 0 && model < HydroModelCount ? HydroModelNames[model] : "";
}

// The name the protocol gives the ship: the title line's name, else the hull file's path.
const char* shipName(const Hull& hull) {
    return hull.hullName ? hull.hullName->c_str() : hull.hullPath.c_str();
}

}  // namespace

double trainDirection(const WaveTrain& train) {
    const Tensor& axes = train;
    return (Pi - std::atan2(axes.x.y, axes.x.x)) * 180 / Pi;
}

bool protocolStamp(Experiment& ex, bool current) {
    const Field& f = ex.field;
    std::FILE* file = ex.protocol.file;
    if (!file || f.stepCount < 2) return false;
    double t = f.modelTime;
    int step = f.stepCount;
    if (!current) {
        t -= f.timeStep / f.timeDivisor;
        step -= 1;
    }
    std::string time = angleText(t / 3600, -3, DegreeUnit);
    return protocolWrite(ex.protocol, t < 60 ? format("\n   %-6s/%-4d", time.c_str(), step)
                                             : format("\n%-9s/%-4d", time.c_str(), step));
}

void logDamping(Experiment& ex) {
    const Hull& h = ex.hull;
    settingLine(ex,
                "\n  ⇒ Демпфирование: μV{ ξ=%4.2lf, η=%4.2lf, ζ=%4.2lf }; μω{ θ=%4.2lf, ψ=%4.2lf, "
                "χ=%4.2lf }, Kv=%0.2lg",
                h.linearDamping.x, h.linearDamping.y, h.linearDamping.z, h.angularDamping.x,
                h.angularDamping.y, h.angularDamping.z, h.Kv);
}

void logHydroModel(Experiment& ex) {
    int model = ex.hull.hydroModel;
    settingLine(ex, "\n  ⇒ Гидромеханика[%d]: %s", model, hydroModelName(model));
}

// The metacentric radius r = zmT − zC of the initial pass: the waterplane's transverse moment of
// inertia over the displaced volume, Ixx/V0, whatever the centre of gravity.
double metacentricRadius(const Hull& h) {
    return h.initialMetacentre.transverse - h.initialC.z;
}

void logHydrostatics(Experiment& ex) {
    const Hull& h = ex.hull;
    settingLine(ex, "\n  ⇒ Гидростатика: С{ x=%.1f, z=%.2f }, zG=%.2f, r=%.2f, h=%.2f",
                h.initialC.x, h.initialC.z, h.gravityHeight, metacentricRadius(h),
                h.metacentricHeight);
}

void showSeaOnConsole(const Field& field) {
    for (int k = 0; k < 3; ++k) {
        const WaveTrain& t = field.trains[k];
        int row = 10 + k;
        double lambda = t.length, tau = t.length / t.speed, zeta = t.height;
        double alpha = SteepnessPerHeight * zeta / lambda;
        setInk(11);
        printField(2, row, 8, "%-5s: ", t.name);
        setInk(7);
        if (k == 0)
            printField(9, row, 0,
                       "λ=%3.0f м, τ=%4.1f\", ζ=%4.1f/%4.2g м, C=%4.1f м/с, A=%3.0f°, δS=%.1f м "
                       "[%d·%d]={%.0f·%.0f} м\n",
                       lambda, tau, zeta, alpha, t.speed, trainDirection(t), t.step, t.columns,
                       t.rows, field.length, field.width);
        else
            printField(9, row, 0,
                       "  %3.0f м,   %4.1f\",   %4.1f/%4.2g м,   %4.1f м/с,   %3.0f°,    %.1f м "
                       "[%d·%d] \n",
                       lambda, tau, zeta, alpha, t.speed, trainDirection(t), t.step, t.columns,
                       t.rows);
    }
}

void logSea(Experiment& ex) {
    const Field& field = ex.field;
    showSeaOnConsole(field);
    if (!ex.protocol.file) return;
    protocolStamp(ex, true);
    std::string text = "\n";
    static const char* const NameFields[3] = {" %s: ", "  %s: ", "   %s: "};
    for (int k = 0; k < 3; ++k) {
        const WaveTrain& t = field.trains[k];
        double lambda = t.length, tau = t.length / t.speed, zeta = t.height;
        double alpha = SteepnessPerHeight * zeta / lambda;
        text += format(NameFields[k], t.name);
        if (k == 0)
            text += format(
                "λ=%3.0f м, τ=%4.1f\", ζ=%4.2f м, α=%4.2f, C=%4.1f м/с, A=%3.0f°, δS=%.1f м "
                "[%d·%d]",
                lambda, tau, zeta, alpha, t.speed, trainDirection(t), t.step, t.columns, t.rows);
        else
            text += format(
                "  %3.0f м,   %4.1f\",   %4.2f м,   %4.2f,   %4.1f м/с,   %3.0f°,    %.1f м "
                "[%d·%d]",
                lambda, tau, zeta, alpha, t.speed, trainDirection(t), t.step, t.columns, t.rows);
        text += t.regular ? ", регулярная\n" : "\n";
    }
    text += format("  ⇒ %s (%s)\n", SeaModelTexts[field.seaModel()],
                   field.lagrangian() ? "трохоидальный процесс" : "поверхностный поток");
    protocolWrite(ex.protocol, text);
}

void showMotionReport(const Hull& h, const MotionReport& report) {
    setInk(11);
    // Its three lines are cleared up to the pressure sums the panel shows from column 55.
    printField(2, 22, 54,
               " Курс( ∂ )заданный => %.1f°<%.1f> %.1f°    \n           крен %3.1f°,  "
               "дифферент %3.1f°  \n           Скорость %3.1f из %3.1f узлов   \n",
               -report.yaw * Degrees, report.steering * Degrees, h.course * Degrees,
               report.heel * Degrees, report.trim * Degrees, h.shipSpeed * KnotsPerMetrePerSecond,
               h.orderedSpeed * KnotsPerMetrePerSecond);
    moveTo(2, 22);
}

void showShipState(Experiment& ex, bool describe) {
    Hull& h = ex.hull;
    const Field& f = ex.field;
    const double L = h.length, V = h.shipSpeed;
    std::string time = angleText((f.stepCount * f.timeStep / f.timeDivisor) / 3600, 3, DegreeUnit);
    // The panel reaches the terminal whole once it is printed, however this returns.
    struct FlushAtEnd {
        ~FlushAtEnd() { flushConsole(); }
    } flushAtEnd;

    // Every field of the panel is cleared up to the next field on its row (or to the line's end),
    // so that a shorter value, or another hull's, leaves nothing of the former one.
    setInk(14);
    printField(1, 14, 27, " Time %s + %3.2f\"      ", time.c_str(), f.timeStep);
    printField(1, 15, 26, " Speed %3.1fуз(%4.2f=%3.1fL)  ", V * KnotsPerMetrePerSecond,
               V / std::sqrt(Gravity * L), WaveLengthPerSpeedSquared * V * V / L);
    printField(1, 16, 26, " Volume %1.0f << %1.0f  ", h.volume, h.initialVolume);
    printField(1, 17, 26, " Surface %1.0f << %1.0f  ", h.wettedArea, h.initialWettedArea);
    printField(1, 18, 57, " Floatable %1.0f << %1.0f  ", h.waterplaneArea, h.initialWaterplaneArea);
    printField(1, 19, 50, " μCenter %4.1f >> %4.1f -- %3.1f Gravity.z  ", h.metacentre.transverse,
               h.initialMetacentre.transverse, h.gravityHeight);
    printField(1, 20, 57, "       h %4.2f >> %4.2f -- μM %3.1f >> %3.1f   ", h.metacentricHeight,
               h.initialMetacentre.stability, h.metacentre.longitudinal,
               h.initialMetacentre.longitudinal);
    printField(80, 8, 0, "Statum{ %X } ", static_cast<unsigned>(h.hydroModel));

    // The centre of buoyancy and the hull's axes with their angles.
    const Tensor& axes = h.axes;
    auto angle = [](double radians) {
        return std::string(angleText(radians * Degrees, -1, DegreeUnit));
    };
    setInk(15);
    printField(28, 14, 54, "C:{%6.1f,%.1f,%-6.1f}  ", h.C.x, h.C.y, h.C.z);
    printField(55, 14, 0, "mC:| %5.2f %-5.2f %-5.2f | X %s  ", axes.x.x, axes.x.y, axes.x.z,
               angle(std::atan2(-axes.z.y, axes.z.z)).c_str());
    printField(58, 15, 0, "| %5.2f %-5.2f %-5.2f | Y %s  ", axes.y.x, axes.y.y, axes.y.z,
               angle(std::atan2(axes.x.z, axes.x.x)).c_str());
    printField(58, 16, 0, "| %5.2f %-5.2f %-5.2f | Z %s  ", axes.z.x, axes.z.y, axes.z.z,
               angle(std::atan2(-axes.x.y, axes.x.x)).c_str());

    setInk(11);
    printField(27, 15, 57, "vF:{%6.1f,%.1f,%-6.1f}  ", h.vF.x, h.vF.y, h.vF.z);
    printField(27, 16, 57, "vW:{%6.1f,%.1f,%-6.1f}  ", h.vW.x, h.vW.y, h.vW.z);
    printField(27, 17, 54, "vD:{%6.1f,%.1f,%-6.1f}  ", h.vD.x, h.vD.y, h.vD.z);

    setColor(26);
    printField(55, 17, 0, "mW:| %7.0f  %-9.1f | ", h.mW.x.x, h.mW.x.y);
    printField(58, 18, 0, "| %7.1f  %-9.0f | ", h.mW.y.x, h.mW.y.y);

    setColor(7);
    const Matrix& m = h.inMass;
    printField(51, 19, 0, "inMass:| %7.0f  %-8.1f  %-9.1f | ", m.x.x, m.x.y, m.x.z);
    printField(58, 20, 0, "| %7.1f  %-8.0f  %-9.1f | ", m.y.x, m.y.y, m.y.z);
    printField(58, 21, 0, "| %7.1f  %-8.1f  %-9.0f | ", m.z.x, m.z.y, m.z.z);

    if (h.hydroModel != 0) {
        setInk(2);
        printField(55, 22, 0, "vS:{%6.1f,%.1f,%-6.1f}  ", h.vS.x, h.vS.y, h.vS.z);
        printField(55, 23, 0, "vR:{%6.1f,%.1f,%-6.1f}  ", h.vR.x, h.vR.y, h.vR.z);
    }
    if (!describe) return;

    // The hull's description: name, dimensions, trim and the rise of the ends, the height of the
    // file's origin over the waterline, the counts of the stern outline, frames and stem outline.
    const double B = h.breadth, T = h.draught;
    std::string trim = angleText(h.trim * Degrees, 2, DegreeUnit);
    double rise = 50 * L * std::sin(h.trim);
    double originHeight = h.fileOrigin.z - T;
    setInk(15);
    printField(1, 7, 0, "  >>> %s ", shipName(h));
    printField(1, 8, 79, "  >>> { L=%g, B=%g, T=%g, Ψ=%s\\δd=%.0fсм }^%g  №〈A.%d<%+d+>%d.Ф 〉 ", L,
               B, T, trim.c_str(), rise, originHeight, h.sternContour.count(), h.frameCount,
               h.stemContour.count());
    setInk(3);
    std::string path = h.hullPath;
    std::string fileName = cutExtension(path);
    printField(1, 38, 0, "%s", fileName.c_str());
    if (!ex.protocol.file) {
        setInk(5);
        consolePrint(" <= без протокола");
        return;
    }
    const int flags = h.recordFlags;
    if (!(flags & QuantityBits)) return;
    auto word = [flags](int bit, const char* text) { return flags & (1 << bit) ? text : ""; };
    setInk(2);
    consolePrint(" <=%s: %s%s; %s%s%s{%s%s%s}", flags & ExtremesOnlyBit ? "кратко" : "полно",
                 word(0, " ход,"), word(1, " курс"), word(2, " вертикаль,"), word(3, " борт,"),
                 word(4, " киль "), word(5, "корма,"), word(6, "мидель,"), word(7, "нос"));

    protocolStamp(ex, true);
    protocolPrint(
        ex.protocol,
        "\n\n  ⇒ %s \n  ⇒ { L=%g, B=%g, T=%g, Ψ=%s\\δd=%.0fсм }^%g  №〈а.%d<шп[%d]>%d.ф〉\n  ⇒ "
        "{ δ=%.2f, W=%.1f m³, S=%.1f m², F=%.1f m² }\n  ⇒ С{ x=%.1f, z=%.2f }, zG=%.2f, "
        "r=%.2f, h=%.2f [м]",
        shipName(h), L, B, T, trim.c_str(), rise, originHeight, h.sternContour.count(),
        h.frameCount, h.stemContour.count(), h.volume / (L * B * T), h.volume, h.wettedArea,
        h.waterplaneArea, h.initialC.x, h.initialC.z, h.gravityHeight, metacentricRadius(h),
        h.metacentricHeight);
    if (f.stepCount <= 1) {
        logDamping(ex);
        logHydroModel(ex);
    }
    protocolWrite(ex.protocol, "\n");
}

void writeProtocolHeader(Experiment& ex) {
    Protocol& p = ex.protocol;
    if (!p.file) return;
    const Field& f = ex.field;
    const Hull& h = ex.hull;
    // From reading to writing: the stream must be positioned between the two. The protocol of an
    // earlier run goes now, not when this one ends: a run that is killed leaves the scenario
    // lines and its own records, never the rest of an older protocol after them.
    errno = 0;
    if (std::fseek(p.file, p.scenarioEnd, SEEK_SET) != 0 ||
        ftruncate(fileno(p.file), p.scenarioEnd) != 0) {
        loseProtocol(p, errno);
        return;
    }
    std::string rule;
    for (int k = 0; k < 59; ++k) rule += "≈";
    std::string text = format(p.stoppedAtEmptyLine ? " %s\n %s\n" : "\n\n %s\n %s\n",
                              ProgramTitle, rule.c_str());
    CalendarDate date = calendarDate(f.startClock.day);
    std::string time = angleText(f.startClock.hours, 3, HourUnit);
    text += format(" %04d %s %02d %s %s\n %s\n", date.year, monthName(date.month), date.day,
                   weekdayName(f.startClock.day), time.c_str(), shipName(h));
    const int flags = h.recordFlags;
    if (flags & QuantityBits) {
        text += format(" эксперимент, в записях %s:",
                       flags & ExtremesOnlyBit ? "регистрация только экстремальных событий"
                                               : "учёт всех максимумов измеряемых величин");
        auto word = [flags](int bit, const char* set, const char* clear) {
            return flags & (1 << bit) ? set : clear;
        };
        text += format("\n %s, %s; %s, %s и %s качка; ускорения %s, %s и %s\n",
                       word(0, "ходкость", "—ход"), word(1, "рыскание", "—рыск"),
                       word(2, "вертикальная", "—верт"), word(3, "бортовая", "—борт"),
                       word(4, "килевая", "—кил"), word(5, "в корме", "—корм"),
                       word(6, "на миделе", "—мид"), word(7, "по носу", "—нос"));
    }
    text += format(" акватория: { %.0f×%.0f м }[%d·%d]~δS=%.2f м, { δt=%.1g\"/%.1f }", f.length,
                   f.width, f.columns, f.rows, f.cellSize, f.timeStep, f.timeDivisor);
    protocolWrite(p, text);
}

bool trackPeak(PeakTracker& t, double& v, bool extremesOnly) {
    v = std::round(v * 100000) / 100000;
    bool e = false;
    // The previous sample is a turning point when the slope changes sign (or stops) there.
    if (v != t.previous && (v - t.previous) * (t.previous - t.older) <= 0) {
        if (v > t.previous) {
            if (t.previous < t.lowest) {
                t.lowest = t.previous;
                e = true;
            } else {
                e = !extremesOnly;
            }
        } else {
            if (t.previous > t.highest) {
                t.highest = t.previous;
                e = true;
            } else {
                e = !extremesOnly;
            }
        }
    }
    t.sum += v;
    // The spread about the running mean, and the half cycle the sample belongs to: a sample on
    // the other side of the mean ends the present half cycle and begins the next.
    t.count += 1;
    const double before = v - t.runningMean;
    t.runningMean += before / t.count;
    t.squares += before * (v - t.runningMean);
    const double off = v - t.runningMean;
    const int side = off > 0 ? 1 : off < 0 ? -1 : 0;
    if (side != 0 && side != t.side) {
        if (t.side != 0) t.crests.push_back(t.crest);
        t.side = side;
        t.crest = v;
    } else if (t.side != 0 && (t.side > 0 ? v > t.crest : v < t.crest)) {
        t.crest = v;
    }
    t.older = t.previous;
    t.previous = v;
    v = t.older;
    return e;
}

VerticalAccelerations verticalAccelerations(const Hull& hull, const Field& field) {
    VerticalAccelerations a;
    if (field.stepCount <= 2 || hull.track.count() < 3 || hull.attitudes.count() < 3) return a;
    // Second differences of the heights of the ends and of the origin over the last three
    // sub-steps, in g: an end rises by L/2·sin(trim) over the origin.
    double z1 = hull.track[-1].z, z2 = hull.track[-2].z, z3 = hull.track[-3].z;
    double half = 0.5 * hull.length;
    double p1 = half * std::sin(hull.attitudes[-1].y), p2 = half * std::sin(hull.attitudes[-2].y),
           p3 = half * std::sin(hull.attitudes[-3].y);
    double dt = field.timeStep / field.timeDivisor;
    double G = Gravity * dt * dt;
    a.stern = ((z1 + p1) - 2 * (z2 + p2) + (z3 + p3)) / G;
    a.midship = (z1 - 2 * z2 + z3) / G;
    a.bow = ((z1 - p1) - 2 * (z2 - p2) + (z3 - p3)) / G;
    return a;
}

std::string degreeMarks(std::string text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i)
        if (text[i] == '.') text.replace(i, 1, "°");
    return text;
}

void recordStep(Experiment& ex) {
    Protocol& p = ex.protocol;
    Hull& h = ex.hull;
    const Field& f = ex.field;
    const int flags = h.recordFlags;
    if (!(p.file && (flags & QuantityBits)) && !p.trackAlways) return;
    if (f.stepCount <= 1) {
        if (p.file && (flags & QuantityBits))
            protocolWrite(p,
                          "\n  ⇒ Время Kt    ⇒ скорость,узл. курс±рыскание руль Z миделя∫волн "
                          "бортовая килевая « корма мидель нос »/g");
        p.recordCount = 0;
        p.summaryStarted = false;
        for (PeakTracker& t : p.trackers) t = {};
        return;
    }
    // The start-up is over: the summary counts from this sub-step on. The trackers keep their
    // last two samples, so that turning points are found across the boundary.
    if (p.warmup > 0 && !p.summaryStarted && f.modelTime >= p.warmup) {
        p.summaryStarted = true;
        p.recordCount = 0;
        for (PeakTracker& t : p.trackers) {
            PeakTracker fresh;
            fresh.older = t.older;
            fresh.previous = t.previous;
            t = fresh;
        }
        if (p.file && (flags & QuantityBits) && protocolStamp(ex, true))
            protocolPrint(p, "  ⇒ разгон %g\" позади: итоги с этого шага", p.warmup);
    }

    // The samples of this sub-step, in the order of the registration bits.
    const Point attitude = h.attitudes[-1];
    double s[MeasuredCount] = {(h.orderedSpeed - h.shipSpeed) * KnotsPerMetrePerSecond,
                               attitude.z + h.course,
                               h.position.z,
                               attitude.x,
                               attitude.y,
                               0,
                               0,
                               0};
    ++p.recordCount;
    VerticalAccelerations a = verticalAccelerations(h, f);
    s[SternAcceleration] = a.stern;
    s[MidshipAcceleration] = a.midship;
    s[BowAcceleration] = a.bow;
    p.extremesOnly = (flags & ExtremesOnlyBit) != 0;
    s[Yaw] = std::remainder(s[Yaw], 2 * Pi);
    int mask = 0;
    for (int k = 0; k < MeasuredCount; ++k)
        if (trackPeak(p.trackers[k], s[k], p.extremesOnly) && (flags & (1 << k))) mask |= 1 << k;
    if (mask == 0 || !p.file) return;

    // The record line of the previous sub-step, where the turning points were.
    auto mark = [mask](int k) { return mask & (1 << k) ? "•" : "·"; };
    protocolStamp(ex, false);
    std::string text = format("  ⇒ %s±ξ%5.1f%-+5.1f %s±χ%6.1f%-+6.1f", mark(SpeedLoss),
                              h.shipSpeed * KnotsPerMetrePerSecond, s[SpeedLoss], mark(Yaw),
                              h.course * Degrees, -s[Yaw] * Degrees);
    // The decimal marks of the course values become degree marks.
    text = degreeMarks(text, 24);
    if (std::fabs(s[Yaw]) < OnCourseYaw) {
        text += "↨ ";
    } else {
        text += s[Yaw] > 0 ? "п" : "л";
        text += h.turnRate > HardTurnRate ? "Б" : h.turnRate < EasyTurnRate ? "M" : "P";
    }
    const Point origin = h.frame().origin();
    std::string heave =
        format(" %sζ%+4.1f∫%-+4.1f ", mark(Heave), s[Heave], seaLevel(f, origin.x, origin.y));
    for (int n = charCount(heave.c_str()); n < HeaveFieldWidth; ++n) heave += ' ';
    text += heave;
    std::string angles = degreeMarks(format(" %sϑ%-+6.1f %sψ%-+6.1f ", mark(Roll),
                                            s[Roll] * Degrees, mark(Pitch), s[Pitch] * Degrees));
    text += format("%s« %s%+4.1f %s%+4.1f %s%-+5.1f »", angles.c_str(), mark(SternAcceleration),
                   s[SternAcceleration], mark(MidshipAcceleration), s[MidshipAcceleration],
                   mark(BowAcceleration), s[BowAcceleration]);
    protocolWrite(p, text);
}

void closeProtocolFile(Protocol& p) {
    if (!p.file) return;
    errno = 0;
    if (std::fflush(p.file) != 0) {
        loseProtocol(p, errno);
        return;
    }
    // Nothing of an older protocol should be left (it was cut when this one began); a file given
    // its protocol otherwise is cut here, but never inside the scenario lines.
    long end = std::ftell(p.file);
    if (end >= p.scenarioEnd && ftruncate(fileno(p.file), end) != 0) {
        // A file that cannot be cut keeps what follows: nothing of this run is lost.
    }
    errno = 0;
    bool closed = std::fclose(p.file) == 0;
    p.file = nullptr;
    // A file system that reports a failed write only when the file is closed (a network one).
    if (!closed) noteLostProtocol(p, errno);
}

Spread spreadOf(const PeakTracker& t) {
    Spread s;
    if (t.count <= 0) return s;
    s.rms = std::sqrt(std::max(0.0, t.squares / t.count));
    // The first half cycle began with the record, perhaps after its crest: it counts only when
    // it is all there is.
    std::vector<double> peaks;
    const std::size_t first = t.crests.size() >= 2 ? 1 : 0;
    for (std::size_t k = first; k < t.crests.size(); ++k)
        peaks.push_back(std::fabs(t.crests[k] - t.runningMean));
    if (peaks.empty() && t.side != 0) peaks.push_back(std::fabs(t.crest - t.runningMean));
    if (peaks.empty()) return s;
    const std::size_t third =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(peaks.size() / 3.0)));
    std::nth_element(peaks.begin(), peaks.begin() + (third - 1), peaks.end(), std::greater<>());
    double sum = 0;
    for (std::size_t k = 0; k < third; ++k) sum += peaks[k];
    s.significant = sum / third;
    return s;
}

ProtocolSummary protocolSummary(const Protocol& p) {
    ProtocolSummary s;
    if (p.recordCount <= 0) return s;
    const double n = p.recordCount;
    const PeakTracker* t = p.trackers;
    auto mean = [n](const PeakTracker& k) { return k.sum / n; };
    auto plain = [&](int k, double scale) {
        const Spread spread = spreadOf(t[k]);
        s[k] = {t[k].lowest * scale, mean(t[k]) * scale, t[k].highest * scale, spread.rms * scale,
                spread.significant * scale};
    };
    plain(SpeedLoss, 1);
    // The deviation from the course χ is the yaw with its sign inverted.
    const Spread yaw = spreadOf(t[Yaw]);
    s[Yaw] = {-t[Yaw].highest * Degrees, -mean(t[Yaw]) * Degrees, -t[Yaw].lowest * Degrees,
              yaw.rms * Degrees, yaw.significant * Degrees};
    plain(Heave, 1);
    plain(Roll, Degrees);
    plain(Pitch, Degrees);
    plain(SternAcceleration, 1);
    plain(MidshipAcceleration, 1);
    plain(BowAcceleration, 1);
    return s;
}

void finishProtocol(Experiment& ex) {
    Protocol& p = ex.protocol;
    if (!p.file) return;
    const Hull& h = ex.hull;
    protocolStamp(ex, true);
    protocolWrite(p, "  ⇒ << успешное завершение >>");
    if (p.recordCount > 0 && (h.recordFlags & QuantityBits)) {
        // Every line reads lowest < mean > highest. The speed loss is in knots, as in the record
        // lines; the yaw line is the deviation from the course, as the record lines' ±χ (the
        // yaw's own extremes with the sign inverted, so its highest gives the lowest χ).
        const ProtocolSummary s = protocolSummary(p);
        const QuantitySummary& yaw = s[Yaw];
        protocolPrint(
            p,
            "\n\tскорость хода      ±ξ[уз] %6.2f < %+4.2f > %-+4.2f\n\tрыскание на курсе  ±χ[°] "
            "%7.2f < %+4.2f > %-+4.2f\n\tвертикальная качка ±ζ[м] %7.2f < %+4.2f > "
            "%-+4.2f\n\tбортовая "
            "качка     ±ϑ[°] %7.2f < %+4.2f > %-+4.2f\n\tкилевая качка      ±ψ[°] %7.2f < %+4.2f > "
            "%-+4.2f\n\tускорения по корме {a/g} %+7.2f < %+4.2f > %-+5.2f\n\t[м/с²/g] на миделе "
            "{m/g} %+7.2f < %+4.2f > %-+5.2f\n\t  — —  у форштевня {f/g} %+7.2f < %+4.2f > %-+5.2f",
            s[SpeedLoss].lowest, s[SpeedLoss].mean, s[SpeedLoss].highest, yaw.lowest, yaw.mean,
            yaw.highest, s[Heave].lowest, s[Heave].mean, s[Heave].highest, s[Roll].lowest,
            s[Roll].mean, s[Roll].highest, s[Pitch].lowest, s[Pitch].mean, s[Pitch].highest,
            s[SternAcceleration].lowest, s[SternAcceleration].mean, s[SternAcceleration].highest,
            s[MidshipAcceleration].lowest, s[MidshipAcceleration].mean,
            s[MidshipAcceleration].highest, s[BowAcceleration].lowest, s[BowAcceleration].mean,
            s[BowAcceleration].highest);
        // The spread of the motions: the RMS about the mean and the significant value, the mean
        // of the highest third of the half cycles' peaks measured from the mean.
        protocolPrint(
            p,
            "\n\tСКЗ σ и значительные ⅓ (средние трети наибольших пиков):"
            "\n\tвертикальная качка  ζ[м] σ %5.2f  ⅓ %5.2f"
            "\n\tбортовая качка      ϑ[°] σ %5.2f  ⅓ %5.2f"
            "\n\tкилевая качка       ψ[°] σ %5.2f  ⅓ %5.2f"
            "\n\tускорения по корме {a/g} σ %5.2f  ⅓ %5.2f"
            "\n\t[м/с²/g] на миделе {m/g} σ %5.2f  ⅓ %5.2f"
            "\n\t  — —  у форштевня {f/g} σ %5.2f  ⅓ %5.2f",
            s[Heave].rms, s[Heave].significant, s[Roll].rms, s[Roll].significant, s[Pitch].rms,
            s[Pitch].significant, s[SternAcceleration].rms, s[SternAcceleration].significant,
            s[MidshipAcceleration].rms, s[MidshipAcceleration].significant,
            s[BowAcceleration].rms, s[BowAcceleration].significant);
    }
    protocolWrite(p, "\n");
    closeProtocolFile(p);
}

void abandonProtocol(Experiment& ex) {
    Protocol& p = ex.protocol;
    if (!p.file) return;
    protocolWrite(p, "\n");
    closeProtocolFile(p);
}

void noteLostProtocol(Protocol& p, int error) {
    p.lost = true;
    const char* reason = std::strerror(error != 0 ? error : EIO);
    p.notices.push_back({p.path, std::string("протокол не записан: ") + reason,
                         "cannot write " + p.path + ": " + reason});
}

void loseProtocol(Protocol& p, int error) {
    if (!p.file) return;
    // What still waits in the stream is dropped, so that closing writes nothing more; the file
    // then ends on its last whole line, and the scenario lines before scenarioEnd stay as they
    // are. The reason is kept before anything else can change errno.
    if (error == 0) error = EIO;
    __fpurge(p.file);
    endOnWholeLine(fileno(p.file), p.scenarioEnd);
    std::fclose(p.file);
    p.file = nullptr;
    noteLostProtocol(p, error);
}

bool protocolWrite(Protocol& p, std::string_view text) {
    if (!p.file) return false;
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), p.file) == text.size()) return true;
    loseProtocol(p, errno);
    return false;
}

bool protocolPrint(Protocol& p, const char* pattern, ...) {
    if (!p.file) return false;
    std::va_list args;
    va_start(args, pattern);
    std::string text = vformat(pattern, args);
    va_end(args);
    return protocolWrite(p, text);
}

std::string noticeText(const FileNotice& n, int width) {
    const std::string tail = ": " + n.text;
    const int room = width - charCount(tail.c_str());
    const int length = charCount(n.path.c_str());
    // A path too long for the line keeps its end: the file's name and its nearest folders.
    if (width > 0 && length > room && room > 1)
        return "…" + std::string(charAt(n.path.c_str(), length - room + 1)) + tail;
    return n.path + tail;
}

void tellFileNotices(Experiment& ex, bool inWindow) {
    // The note's room on its console line, after "  >>> " from column 2.
    constexpr int NoteStart = 2 + 6;
    std::vector<FileNotice> notices;
    notices.swap(ex.protocol.notices);
    for (const FileNotice& n : notices) {
        std::fprintf(stderr, "zarnia: %s\n", n.stream.c_str());
        // The console's line of notes, as for a refused scenario line.
        setColor(78);
        printAt(2, 9, "  >>> %s", noticeText(n, consoleWidth() - NoteStart + 1).c_str());
        setColor(7);
        printField(consoleCursorColumn(), consoleCursorRow(), 0, "%s", "");
        flushConsole();
        if (inWindow) alert("~ %s", noticeText(n, 0).c_str());
    }
}

}  // namespace zarnia

#include "hull/export.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "console/clock.h"
#include "console/text.h"
#include "geometry/format.h"
#include "hull/hull.h"
#include "hull/shell.h"

namespace zarnia {

const char* const ExportMenuTitle = " Выходной формат модели корпуса корабля";
const char* const ExportMenuItems[4] = {
    "Wavefront Technologies Advanced Visualizer .obj",
    "Шпангоуты и контуры диаметральной плоскости.dc2",
    "Контурная модель в трёхмерной проекции     .dc3",
    "Корабль с контурами и обшивкой корпуса     .dc3",
};

namespace {

// A face or triangle whose points all lie this close to the centre plane has no area on either
// side: it is not written (m).
constexpr double CentrePlaneTolerance = 0.00001;
// DesignCAD colours of the plating triangles: above the waterline and at or below it.
constexpr int DcColourAbove = 9;
constexpr int DcColourBelow = 3;
// DesignCAD colours of the body plan: the midship frame and the others.
constexpr int DcColourMidship = 1;
constexpr int DcColourFrame = 12;

// printf-formatted text appended to out.
void put(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void put(std::string& out, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    out += vformat(format, args);
    va_end(args);
}

// A text of the program in the DesignCAD files' code page, copied out of the shared buffer.
std::string cp1251(const std::string& utf8) { return toCp1251(utf8.c_str()); }

Point snapped(const Point& p) { return {snapMicro(p.x), snapMicro(p.y), snapMicro(p.z)}; }

bool onCentrePlane(const Point& a, const Point& b, const Point& c) {
    return std::fabs(a.y) < CentrePlaneTolerance && std::fabs(b.y) < CentrePlaneTolerance &&
           std::fabs(c.y) < CentrePlaneTolerance;
}

// The three closing lines: the hull file's name, the date and weekday, the time of day.
void putTrailer(std::string& out, char mark, const Hull& hull, bool designCad) {
    std::string path = hull.hullPath;
    std::string name = cutExtension(path);
    DayTime time = now();
    CalendarDate date = calendarDate(time.day);
    std::string month = monthName(date.month);
    std::string weekday = weekdayName(time.day);
    std::string clock = angleText(time.hours, 3, ":");
    if (designCad) {
        name = cp1251(name);
        month = cp1251(month);
        weekday = cp1251(weekday);
    }
    put(out, "%c\n%c %s\n", mark, mark, name.c_str());
    put(out, "%c %04d.%s.%02d ", mark, date.year, month.c_str(), date.day);
    put(out, "%s%s\n", weekday.c_str(), clock.c_str());
}

// Walks one side of strip s as the plating is stored: entries 1 and 2 start the current aft and
// fore vertices, each further entry makes the triangle (aft, fore, new) and replaces the current
// vertex of its own frame. The port side walks the negated entries.
template <class Triangle>
void walkStrip(const Hull& hull, int s, bool port, Triangle triangle) {
    const int n = hull.shell[static_cast<std::size_t>(s)].count();
    const int sign = port ? -1 : 1;
    if (n < 2) return;
    ExportedVertex aft = exportVertex(hull, s, sign * 1);
    ExportedVertex fore = exportVertex(hull, s, sign * 2);
    for (int l = 3; l <= n; ++l) {
        ExportedVertex v = exportVertex(hull, s, sign * l);
        triangle(aft, fore, v);
        (v.frame == s ? aft : fore) = v;
    }
}

// ---- Wavefront OBJ ----------------------------------------------------------------------------

class ObjWriter {
public:
    ObjWriter(const Hull& hull, std::string& out) : hull_(hull), out_(out) {}

    void write() {
        const int n = hull_.frameCount;
        std::string name = hull_.hullName ? *hull_.hullName : fileNamePart(hull_.hullPath.c_str());
        put(out_, "# < %s >\nmtllib %s\n# Stern[%d]\n", name.c_str(), MaterialLibraryName,
            hull_.sternContour.count());
        block(hull_.sternContour);
        frameBase_.assign(static_cast<std::size_t>(n) + 2, 0);
        for (int j = 0; j <= n + 1; ++j) {
            const PointList& frame = hull_.frames[static_cast<std::size_t>(j)];
            frameBase_[static_cast<std::size_t>(j)] = total_;
            put(out_, "# Sp%d[%d]=%d\n", j, frame.count(), total_);
            block(frame);
        }
        const int stemBase = total_;
        put(out_, "# Stem[%d]=%d \n", hull_.stemContour.count(), stemBase);
        block(hull_.stemContour);
        put(out_, "# ShipHull[%d]\n#~~~~~~~~~~\n", total_);

        put(out_, "# Stern\n");
        closingFaces(hull_.sternContour, 0, true);
        put(out_, "# Stem\n");
        closingFaces(hull_.stemContour, stemBase, false);

        for (int s = 0; s <= n; ++s) {
            if (hull_.shell[static_cast<std::size_t>(s)].count() < 1) continue;
            put(out_, "# Sp%d\n", s);
            walkStrip(hull_, s, true, [&](const ExportedVertex& aft, const ExportedVertex& fore,
                                          const ExportedVertex& v) { face(aft, fore, v); });
            walkStrip(hull_, s, false, [&](const ExportedVertex& aft, const ExportedVertex& fore,
                                           const ExportedVertex& v) { face(fore, aft, v); });
        }
        putTrailer(out_, '#', hull_, false);
    }

private:
    // Two vertices per point: the starboard copy, then the port copy; a negative half-breadth
    // counts as 0.
    void block(const PointList& list) {
        for (const Point& point : list) {
            Point p = snapped(point);
            if (p.y < 0) p.y = 0;
            put(out_, "v %lg %lg %lg\n", p.x, p.z, p.y);
            put(out_, "v %lg %lg %lg\n", p.x, p.z, -p.y);
        }
        total_ += 2 * list.count();
    }

    // The faces that close the hull across the centre plane at an outline, between each point W
    // and the one before it, U. A point on the centre plane has one vertex on both sides, so the
    // face that would use it twice is left out.
    void closingFaces(const PointList& outline, int base, bool stern) {
        for (int i = 1; i < outline.count(); ++i) {
            const Point& u = outline[i - 1];
            const Point& w = outline[i];
            const int us = base + 2 * (i - 1) + 1, up = us + 1;
            const int ws = base + 2 * i + 1, wp = ws + 1;
            if (stern) {
                if (w.y != 0) face(up, mirror(u), wp, mirror(w), ws, w);
                if (u.y != 0) face(up, mirror(u), ws, w, us, u);
            } else {
                if (w.y != 0) face(ws, w, wp, mirror(w), up, mirror(u));
                if (u.y != 0) face(us, u, ws, w, up, mirror(u));
            }
        }
    }

    int number(const ExportedVertex& v) const {
        if (v.frame < 0) return 0;
        return frameBase_[static_cast<std::size_t>(v.frame)] + v.number;
    }
    void face(const ExportedVertex& a, const ExportedVertex& b, const ExportedVertex& c) {
        face(number(a), a.point, number(b), b.point, number(c), c.point);
    }

    // A face of three numbered vertices, under the material of its height: "green" when it lies
    // wholly at or below the waterline, "gray" otherwise; the material is named only when it
    // changes.
    void face(int a, const Point& pa, int b, const Point& pb, int c, const Point& pc) {
        if (onCentrePlane(pa, pb, pc)) return;
        const char* material = (pa.z <= 0 && pb.z <= 0 && pc.z <= 0) ? "green" : "gray";
        if (!material_ || std::strcmp(material, material_) != 0) put(out_, "usemtl %s\n", material);
        material_ = material;
        put(out_, "f %d %d %d\n", a, b, c);
    }

    const Hull& hull_;
    std::string& out_;
    std::vector<int> frameBase_;
    int total_ = 0;
    const char* material_ = nullptr;
};

// ---- DesignCAD ----------------------------------------------------------------------------------

const char* const DesignCadPreamble = "20 0 0 0 0 0\n1.0,0.1\n1.0\n*\n; ANSI-1251 DesignCAD Russian\n";

// Number of the points of a frame that lie on its station (lodged outline points do not).
int pointsOnStation(const PointList& frame, double station) {
    return static_cast<int>(std::count_if(frame.begin(), frame.end(),
                                          [station](const Point& p) { return p.x == station; }));
}

// A closed triangle p, q, r, p, coloured by whether any corner stands above the waterline;
// points written as x, z, y.
void putTriangle(std::string& out, const Point& p0, const Point& q0, const Point& r0) {
    const Point p = snapped(p0), q = snapped(q0), r = snapped(r0);
    if (onCentrePlane(p, q, r)) return;
    const int colour = (p.z > 0 || q.z > 0 || r.z > 0) ? DcColourAbove : DcColourBelow;
    put(out, "31 4 1 0 0 %d\n", colour);
    for (const Point* v : {&p, &q, &r, &p}) put(out, "%lg %lg %lg\n", v->x, v->z, v->y);
}

// The vertical line of every file frame at its station, from its first to its last point, at
// heights raised by lift. A frame without points has no line.
void putStationLines(std::string& out, const Hull& hull, double lift) {
    for (int j = 1; j <= hull.frameCount; ++j) {
        const PointList& frame = hull.frames[static_cast<std::size_t>(j)];
        if (frame.empty()) continue;
        const double x = hull.frameX[static_cast<std::size_t>(j)];
        put(out, "1 2 0.5 0 1 14 0 1 1\n%lg %lg 0\n%lg %lg 0\n", x, lift + frame.front().z, x,
            lift + frame.back().z);
    }
}

std::string dc2Text(const Hull& hull, const std::string& outputPath) {
    std::string out;
    const int n = hull.frameCount;
    const double t = hull.draught, b = hull.breadth;
    const double x0 = hull.frameX.front(), xe = hull.frameX.back();
    const int mid = std::clamp(hull.midFrame, 1, n);

    put(out, "%g %g %g %g\n", x0, -t, xe - x0, 2 * t);
    put(out, "%s23 5 0 0 0 0\n%s\nGrid\nFrames\nStern and Stem line\nAft and Bow breadth\n21 1\n",
        DesignCadPreamble, cp1251(fileNamePart(outputPath.c_str())).c_str());
    put(out, "; Baseline\n1 %d 0.5 0 3 3 0 1 1\n", n + 2);
    for (double x : hull.frameX) put(out, "%lg %lg 0\n", x, t);
    put(out, "; Frames\n");
    putStationLines(out, hull, t);
    put(out, "; Plane\n1 5 0.5 0 1 14 0 1 1\n%lg %lg %lg\n%lg %lg %lg\n%lg %lg %lg\n%lg %lg %lg\n"
             "%lg %lg %lg\n",
        x0, t, b / 2, xe, t, b / 2, xe, t, -b / 2, x0, t, -b / 2, x0, t, b / 2);
    put(out, "; Board box\n1 4 0.5 0 1 14 0 1 1\n%lg %lg 0\n%lg 0 0\n%lg 0 0\n%lg %lg 0\n", x0, t, x0,
        xe, xe, t);

    // Body plan: the aft frames up to midship on the left (−y), midship again and the fore frames
    // on the right (+y), each with its station points only.
    put(out, "21 2\n; %d Frames\n", n);
    auto bodyPlanFrame = [&](int j, double side) {
        const PointList& frame = hull.frames[static_cast<std::size_t>(j)];
        const double station = hull.frameX[static_cast<std::size_t>(j)];
        put(out, "1 %d 1 0 0 %d 0 1 2\n", pointsOnStation(frame, station),
            j == mid ? DcColourMidship : DcColourFrame);
        for (const Point& p : frame)
            if (p.x == station) put(out, "%lg %lg %lg\n", side * p.y, p.z + t, p.x);
    };
    for (int j = 1; j <= mid; ++j) bodyPlanFrame(j, -1);
    for (int j = mid; j <= n; ++j) bodyPlanFrame(j, 1);

    put(out, "21 3\n; Stern\n1 %d 1 0 0 8 0 1 3\n", hull.sternContour.count());
    for (const Point& p : hull.sternContour) put(out, "%g %g %g\n", p.x, p.z + t, -p.y);
    put(out, "; Stem\n1 %d 1 0 0 8 0 1 3\n", hull.stemContour.count());
    for (const Point& p : hull.stemContour) put(out, "%g %g %g\n", p.x, p.z + t, p.y);
    put(out, "21 4\n; Stern wide\n1 %d 0.5 0 1 8 0 1 4\n", hull.sternContour.count());
    for (const Point& p : hull.sternContour) put(out, "%g %g %g\n", -p.y, p.z + t, p.x);
    put(out, "; Stem wide\n1 %d 0.5 0 1 8 0 1 4\n", hull.stemContour.count());
    for (const Point& p : hull.stemContour) put(out, "%g %g %g\n", p.y, p.z + t, p.x);
    putTrailer(out, ';', hull, true);
    return out;
}

std::string dc3Text(const Hull& hull, const std::string& outputPath, bool plating) {
    std::string out;
    const int n = hull.frameCount;
    const double t = hull.draught, b = hull.breadth;
    const double x0 = hull.frameX.front(), xe = hull.frameX.back();

    put(out, "%g %g %g %g 0 %g %g\n", x0, -t, xe - x0, 2 * t, -b / 2, b / 2);
    put(out, "%s23 6 0 0 0 0\n%s\nGrid\nPortside\nStarboard\nStern and Stem line\nHull plating\n"
             "21 1\n; Baseline\n1 %d 0.5 0 3 3 0 1 1\n",
        DesignCadPreamble, cp1251(fileNamePart(outputPath.c_str())).c_str(), n + 2);
    for (double x : hull.frameX) put(out, "%g 0 0\n", x);
    put(out, "; Frames\n");
    putStationLines(out, hull, 0);
    put(out, "; Plane\n1 5 0.5 0 1 14 0 1 1\n%lg 0 %lg\n%lg 0 %lg\n%lg 0 %lg\n%lg 0 %lg\n%lg 0 %lg\n",
        x0, b / 2, xe, b / 2, xe, -b / 2, x0, -b / 2, x0, b / 2);
    put(out, "; Board box\n1 4 0.5 0 1 14 0 1 1\n%lg 0 0\n%lg %lg 0\n%lg %lg 0\n%lg 0 0\n", x0, x0, -t,
        xe, -t, xe);

    put(out, "21 2\n; Starboard + gap\n");
    for (int j = 0; j <= n + 1; ++j) {
        const PointList& frame = hull.frames[static_cast<std::size_t>(j)];
        put(out, "; Frame(%d)\n1 %d 1 0 0 12 0 1 2\n", j, frame.count());
        for (const Point& p : frame) put(out, "%g %g %g\n", p.x, p.z, p.y);
    }
    put(out, "21 3\n; Portside\n");
    for (int j = 1; j <= n; ++j) {
        const PointList& frame = hull.frames[static_cast<std::size_t>(j)];
        const double station = hull.frameX[static_cast<std::size_t>(j)];
        put(out, "; Frame(%d)\n1 %d 1 0 0 12 0 1 3\n", j, pointsOnStation(frame, station));
        for (const Point& p : frame)
            if (p.x == station) put(out, "%g %g %g\n", p.x, p.z, -p.y);
    }
    put(out, "21 4\n; Stern\n1 %d 1 0 0 1 0 1 4\n", hull.sternContour.count());
    for (const Point& p : hull.sternContour) put(out, "%g %g %g\n", p.x, p.z, p.y);
    put(out, "; Stem\n1 %d 1 0 0 1 0 1 4\n", hull.stemContour.count());
    for (const Point& p : hull.stemContour) put(out, "%g %g %g\n", p.x, p.z, p.y);

    if (plating) {
        put(out, "21 5\n; Hull plating\n");
        // The outlines close the hull across the centre plane: the stern worked from the port
        // side, the stem from the starboard side.
        for (bool stern : {true, false}) {
            const PointList& outline = stern ? hull.sternContour : hull.stemContour;
            put(out, "; %s[%d]\n", stern ? "Stern" : "Stem", outline.count());
            for (int i = 1; i < outline.count(); ++i) {
                const Point u = stern ? mirror(outline[i - 1]) : outline[i - 1];
                const Point w = stern ? mirror(outline[i]) : outline[i];
                if (u.y != 0) putTriangle(out, u, mirror(u), mirror(w));
                if (w.y != 0) putTriangle(out, w, u, mirror(w));
            }
        }
        for (int s = 0; s <= n; ++s) {
            const int entries = hull.shell[static_cast<std::size_t>(s)].count();
            if (entries < 1) continue;
            put(out, "; Shell(%d)[%d]~%s\n", s, entries, "portside");
            walkStrip(hull, s, true, [&](const ExportedVertex& aft, const ExportedVertex& fore,
                                         const ExportedVertex& v) {
                putTriangle(out, aft.point, fore.point, v.point);
            });
            put(out, "; Shell(%d)[%d]~%s\n", s, entries, "starboard");
            walkStrip(hull, s, false, [&](const ExportedVertex& aft, const ExportedVertex& fore,
                                          const ExportedVertex& v) {
                putTriangle(out, fore.point, aft.point, v.point);
            });
        }
    }
    putTrailer(out, ';', hull, true);
    return out;
}

// The directory part of a path, with its separator; empty for a bare name.
std::string directoryOf(const std::string& path) {
    return path.substr(0, static_cast<std::size_t>(fileNamePart(path.c_str()) - path.c_str()));
}

// Writes bytes as the file path, replacing it only when the whole text is safely on disk: the
// text goes to a fresh temporary file beside it, which is renamed over the target at the end and
// removed on any failure. Returns 0, or the errno of the first step that failed.
int replaceFile(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return errno;
    // A temporary file is private; the export gets the permissions of any new file.
    mode_t mask = ::umask(0);
    ::umask(mask);
    int error = 0;
    auto step = [&error](bool ok) {
        if (!ok && error == 0) error = errno != 0 ? errno : EIO;
    };
    errno = 0;
    step(::fchmod(fd, 0666 & ~mask) == 0);
    std::FILE* file = error == 0 ? ::fdopen(fd, "wb") : nullptr;
    step(file != nullptr);
    if (!file) {
        ::close(fd);
        std::remove(temporary.c_str());
        return error;
    }
    step(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    step(std::fflush(file) == 0);
    step(::fsync(::fileno(file)) == 0);
    step(std::fclose(file) == 0);
    if (error == 0) step(std::rename(temporary.c_str(), path.c_str()) == 0);
    if (error != 0) std::remove(temporary.c_str());
    return error;
}

}  // namespace

const char* exportExtension(int choice) {
    switch (choice) {
        case ExportObj: return "obj";
        case ExportDc2: return "dc2";
        case ExportDc3:
        case ExportDc3Plating: return "dc3";
        default: return nullptr;
    }
}

std::string exportFilePath(const std::string& hullPath, int choice) {
    const char* extension = exportExtension(choice);
    if (!extension) return {};
    std::string path = hullPath;
    cutExtension(path);
    if (choice == ExportDc3Plating) path += "-plating";
    return setExtension(path, extension);
}

ExportedVertex exportVertex(const Hull& hull, int s, int k) {
    ExportedVertex v;
    if (s < 0 || static_cast<std::size_t>(s) >= hull.shell.size() || k == 0) return v;
    const ShellStrip& strip = hull.shell[static_cast<std::size_t>(s)];
    const long long l = k < 0 ? -static_cast<long long>(k) : k;
    if (l > strip.count()) return v;
    const std::uint32_t e = strip.entry(static_cast<int>(l));
    const int frame = (e & ShellStrip::AftBit) ? s : s + 1;
    const long long index = e & ~ShellStrip::AftBit;
    if (static_cast<std::size_t>(frame) >= hull.frames.size() ||
        index >= hull.frames[static_cast<std::size_t>(frame)].count())
        return v;
    v.point = stripVertex(hull, s, k);
    v.frame = frame;
    v.number = static_cast<int>(2 * index + (k > 0 ? 1 : 2));
    return v;
}

std::string exportText(const Hull& hull, int choice, const std::string& outputPath) {
    // Geometry that was never built (no frames) has nothing to export.
    if (hull.frameCount < 1 || hull.frames.size() != static_cast<std::size_t>(hull.frameCount) + 2 ||
        hull.frameX.size() != hull.frames.size() || hull.shell.size() != hull.frames.size() - 1)
        return {};
    std::string out;
    switch (choice) {
        case ExportObj: ObjWriter(hull, out).write(); break;
        case ExportDc2: out = dc2Text(hull, outputPath); break;
        case ExportDc3: out = dc3Text(hull, outputPath, false); break;
        case ExportDc3Plating: out = dc3Text(hull, outputPath, true); break;
        default: break;
    }
    return out;
}

bool exportHull(Hull& hull, int choice, std::string* why, std::string* written) {
    const char* extension = exportExtension(choice);
    if (!extension) return false;
    const std::string path = exportFilePath(hull.hullPath, choice);
    setExtension(hull.hullPath, extension);
    if (written) *written = path;
    std::string text = exportText(hull, choice, path);
    if (text.empty()) {
        if (why) *why = "нет геометрии корпуса";
        return false;
    }
    int error = replaceFile(path, text);
    if (error != 0 && why) *why = std::strerror(error);
    return error == 0;
}

MaterialLibraryResult placeMaterialLibrary(const std::string& objPath, std::string& mtlPath,
                                           std::string* why) {
    mtlPath = directoryOf(objPath) + MaterialLibraryName;
    // Created only when absent: a library the user has edited stays as it is.
    std::FILE* file = std::fopen(mtlPath.c_str(), "wbx");
    if (!file) {
        int error = errno;
        struct stat info;
        if (::stat(mtlPath.c_str(), &info) == 0) return MaterialLibraryResult::AlreadyThere;
        if (why) *why = std::strerror(error);
        return MaterialLibraryResult::Failed;
    }
    std::string_view text = materialLibraryText();
    errno = 0;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    int error = errno;
    errno = 0;
    ok = std::fclose(file) == 0 && ok;
    if (error == 0) error = errno;
    if (!ok) {
        std::remove(mtlPath.c_str());
        if (why) *why = std::strerror(error != 0 ? error : EIO);
        return MaterialLibraryResult::Failed;
    }
    return MaterialLibraryResult::Written;
}

std::string exportHullFiles(Hull& hull, int choice, int width, std::string* why) {
    std::string written;
    if (!exportHull(hull, choice, why, &written)) return {};
    const std::string prefix = "  <= модель корпуса записана: ";
    std::string suffix;
    if (choice == ExportObj) {
        // The OBJ file names its material library: it is put beside the file unless the user's
        // own is there.
        std::string mtlPath, mtlWhy;
        switch (placeMaterialLibrary(written, mtlPath, &mtlWhy)) {
            case MaterialLibraryResult::Written:
                suffix = std::string(" и ") + MaterialLibraryName;
                break;
            case MaterialLibraryResult::AlreadyThere:
                break;
            case MaterialLibraryResult::Failed:
                suffix = std::string(", ") + MaterialLibraryName + " не записан: " + mtlWhy;
                std::fprintf(stderr, "zarnia: cannot write %s: %s\n", mtlPath.c_str(),
                             mtlWhy.c_str());
                break;
        }
    }
    // A path too long for the line keeps its end: the file's name and its nearest folders.
    const char* path = written.c_str();
    int room = width - charCount(prefix.c_str()) - charCount(suffix.c_str());
    int length = charCount(path);
    if (length > room && room > 1) return prefix + "…" + charAt(path, length - room + 1) + suffix;
    return prefix + path + suffix;
}

}  // namespace zarnia

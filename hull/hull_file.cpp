#include "hull/hull_file.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/text.h"
#include "hull/sample_hull.h"

namespace zarnia {

namespace {

constexpr const char* HullFilter = "Корпус корабля (<плаз>.vsl)\1*.vsl\1Все файлы (<плаз>.*)\1*.*\1\1";
constexpr const char* HullDialogTitle = "  Выбрать *.vsl или <Esc> к образцовой «Зарнии»";
constexpr char TitleSignature = 0x1E;

// Numbers of one data line, read one after another as the C library scans them: a value that is
// missing or malformed reads as 0, and so does everything after it on the line.
class NumberReader {
public:
    explicit NumberReader(const char* line) : p_(line) {}

    // An integer in C notation: decimal, 0x hexadecimal or 0 octal.
    long count() {
        if (failed_) return 0;
        char* end;
        errno = 0;
        long v = std::strtol(p_, &end, 0);
        if (end == p_) return fail();
        p_ = end;
        return errno == ERANGE ? (v < 0 ? -1 : MaxPointsPerLine + 1) : v;
    }
    // A real number; "nan", "inf" and numbers beyond the range of a double are malformed too.
    double real() {
        if (failed_) return 0;
        char* end;
        double v = std::strtod(p_, &end);
        if (end == p_ || !std::isfinite(v)) return fail();
        p_ = end;
        return v;
    }
    // Only the values present leave the target changed.
    void realInto(double& target) {
        if (failed_) return;
        char* end;
        double v = std::strtod(p_, &end);
        if (end == p_ || !std::isfinite(v)) {
            fail();
            return;
        }
        p_ = end;
        target = v;
    }

private:
    long fail() {
        failed_ = true;
        return 0;
    }
    const char* p_;
    bool failed_ = false;
};

// Writes the sample hull as a new file; never overwrites one that exists. A file left
// incomplete by a failed write is removed, so that no broken hull file stays behind.
bool writeSampleHull(const char* path) {
    std::FILE* out = std::fopen(path, "wbx");
    if (!out) return false;
    std::string_view text = sampleHullText();
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    ok = std::fclose(out) == 0 && ok;
    if (!ok) std::remove(path);
    return ok;
}

// Reads the count of a point line and refuses counts no hull can have: a line beyond
// MaxPointsPerLine, or one that takes the hull's total (counted in total) beyond MaxHullPoints.
// Refused before any of the line's points is stored.
bool pointCount(NumberReader& numbers, long& n, long& total, std::string& why) {
    n = numbers.count();
    if (n < 0 || n > MaxPointsPerLine) {
        why = "число точек " + std::to_string(n) + " вне пределов 0…" + std::to_string(MaxPointsPerLine);
        return false;
    }
    total += n;
    if (total > MaxHullPoints) {
        why = "всего точек " + std::to_string(total) + " больше предела " +
              std::to_string(MaxHullPoints);
        return false;
    }
    return true;
}

// A line of n (z, a) pairs; each pair becomes a point made by place (z, a).
template <class Place>
bool readPairs(std::FILE* file, long& total, std::string& why, Place place) {
    NumberReader numbers(nextDataLine(file));
    long n;
    if (!pointCount(numbers, n, total, why)) return false;
    for (long i = 0; i < n; ++i) {
        double z = numbers.real();
        double a = numbers.real();
        place(z, a);
    }
    return true;
}

// The body of the file after its title line; false with a reason for counts out of range.
bool readBody(HullGeometry& hull, std::FILE* file, double draughtOverride, PointList& sternWidth,
              PointList& stemWidth, std::string& why) {
    // N and the midship number, decimal.
    {
        NumberReader numbers(nextDataLine(file));
        long n = numbers.count();
        long mid = numbers.count();
        if (n < 1 || n > MaxFrames) {
            why = "число шпангоутов " + std::to_string(n) + " вне пределов 1…" + std::to_string(MaxFrames);
            return false;
        }
        hull.frameCount = static_cast<int>(n);
        // A midship number outside the hull would index past the stations: keep it on a frame.
        hull.midFrame = static_cast<int>(std::clamp(mid, 0L, n - 1)) + 1;
    }
    // L, B, T and the origin height; missing numbers leave the members as they were.
    {
        NumberReader numbers(nextDataLine(file));
        numbers.realInto(hull.length);
        numbers.realInto(hull.breadth);
        numbers.realInto(hull.draught);
        numbers.realInto(hull.fileOrigin.z);
    }
    const int n = hull.frameCount;
    hull.frameX.assign(static_cast<std::size_t>(n) + 2, 0.0);
    hull.frames.resize(static_cast<std::size_t>(n) + 2);
    for (PointList& frame : hull.frames) frame.clear();
    hull.sternContour.clear();
    hull.stemContour.clear();
    sternWidth.clear();
    stemWidth.clear();
    if (draughtOverride != 0) hull.draught = draughtOverride;

    long total = 0;  // points of all lines so far
    if (!readPairs(file, total, why,
                   [&](double z, double x) { hull.sternContour.append({x, 0, z}); }))
        return false;
    if (!readPairs(file, total, why, [&](double z, double y) { sternWidth.append({0, y, z}); }))
        return false;
    for (int j = 1; j <= n; ++j) {
        NumberReader numbers(nextDataLine(file));
        long count;
        if (!pointCount(numbers, count, total, why)) return false;
        double x = numbers.real();
        hull.frameX[static_cast<std::size_t>(j)] = x;
        PointList& frame = hull.frames[static_cast<std::size_t>(j)];
        for (long i = 0; i < count; ++i) {
            double z = numbers.real();
            double y = numbers.real();
            // A keel point on the centre line followed by a flat-bottom point at the same height
            // collapses into one point.
            if (frame.count() == 1 && frame[0].y == 0 && frame[0].z == z)
                frame[0].y = y;
            else
                frame.append({x, y, z});
        }
    }
    if (!readPairs(file, total, why, [&](double z, double y) { stemWidth.append({0, y, z}); }))
        return false;
    return readPairs(file, total, why,
                     [&](double z, double x) { hull.stemContour.append({x, 0, z}); });
}

// The display name between "<" and ">" of the title line, trimmed; empty gives the path.
void takeHullName(HullGeometry& hull, const char* title) {
    const char* open = std::strchr(title + 1, '<');
    const char* close = open ? std::strchr(open + 1, '>') : nullptr;
    if (!close) return;
    const char* b = open + 1;
    const char* e = close;
    while (b < e && static_cast<unsigned char>(*b) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(e[-1]) <= 32) --e;
    hull.hullName = b < e ? std::string(b, e) : hull.hullPath;
}

}  // namespace

const char* nextDataLine(std::FILE* file) {
    static std::string line;
    for (;;) {
        line = readLine(file);
        trimRight(line);
        bool comment = line.starts_with(";") || line.starts_with("//");
        if (!line.empty() && !comment) return line.c_str();
        if (!file || std::feof(file) || std::ferror(file)) {
            line.clear();
            return line.c_str();
        }
    }
}

bool parseHull(HullGeometry& hull, std::FILE* file, double draughtOverride, PointList& sternWidth,
               PointList& stemWidth, std::string& why) {
    const char* title = nextDataLine(file);
    if (title[0] != TitleSignature) {
        why = title[0] == '\0'
                  ? "нет данных корпуса: файл пуст или из одних комментариев"
                  : "нет строки заголовка: первая строка данных не начинается с байта 0x1E";
        return false;
    }
    hull.fileOrigin = {};
    hull.plating.reset();  // made again with the geometry
    takeHullName(hull, title);
    return readBody(hull, file, draughtOverride, sternWidth, stemWidth, why);
}

bool readHull(HullGeometry& hull, const std::string& name, double draughtOverride,
              std::string* reason) {
    hull.hullPath = name;
    setExtension(hull.hullPath, "vsl");
    FileKind kind = FileKind::Regular;
    std::FILE* file = openFile(hull.hullPath, "r", "vsl", HullFilter, HullDialogTitle, &kind);
    if (!file && kind == FileKind::Regular) {
        hull.hullPath = DefaultHullFile;
        file = openRegularFile(DefaultHullFile, "r", &kind);
        if (!file && kind == FileKind::Regular && writeSampleHull(DefaultHullFile))
            file = openRegularFile(DefaultHullFile, "r", &kind);
    }
    const int openError = errno;

    std::string why;
    if (!file && kind == FileKind::Regular) why = std::strerror(openError);
    // A FIFO would hang the reading, a device such as /dev/zero would never end it.
    if (kind != FileKind::Regular)
        why = std::string("не обычный файл (") + fileKindText(kind) + ")";
    PointList sternWidth, stemWidth;
    bool ok = false;
    if (file) {
        ok = parseHull(hull, file, draughtOverride, sternWidth, stemWidth, why);
        std::fclose(file);
    }
    if (ok) ok = buildHullGeometry(hull, sternWidth, stemWidth, &why);
    if (!ok) {
        hull.hullName.reset();
        if (reason) *reason = why;
        return false;
    }
    return true;
}

bool readHullText(HullGeometry& hull, std::string_view text, double draughtOverride,
                  std::string* why) {
    std::string reason;
    PointList sternWidth, stemWidth;
    bool ok = false;
    if (!text.empty()) {
        std::FILE* file = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
        if (file) {
            ok = parseHull(hull, file, draughtOverride, sternWidth, stemWidth, reason);
            std::fclose(file);
        }
    }
    if (ok) ok = buildHullGeometry(hull, sternWidth, stemWidth, &reason);
    if (why) *why = reason;
    return ok;
}

}  // namespace zarnia

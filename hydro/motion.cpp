#include "hydro/motion.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "hydro/strip_theory.h"
#include "sea/field.h"

namespace zarnia {

namespace {

constexpr double MaxRotationRate = 0.5235987755982988;    // π/6 rad/s
constexpr double HeelDampingScale = 0.17904931097838225;  // 9/(16π)
constexpr double PitchLimit = 1.335176877775662;          // 76.5°, rad
constexpr double OnCourse = 0.00017453292519943296;       // 0.01°, rad
constexpr double OffCourse = 0.09817477042468103;         // π/32 = 5.625°, rad
constexpr double SlowTurn = 0.004363323129985824;         // 0.25°/s
constexpr double FastTurn = 0.02617993877991494;          // 1.5°/s
constexpr double OneDegree = RadiansPerDegree;

// (1 − e^(−x))/x, whose limit at 0 is 1.
double dampingMultiplier(double x) { return x == 0 ? 1 : (1 - std::exp(-x)) / x; }

// A horizontal plane rotation of v by the angle a.
Point turnHorizontally(const Point& v, double a) {
    double c = std::cos(a), s = std::sin(a);
    return {c * v.x - s * v.y, s * v.x + c * v.y, v.z};
}

// The horizontal part of the hull's x axis.
Point horizontalBow(const Tensor& t) { return cross(Ez, cross(t.x, Ez)); }

}  // namespace

Point attitudeOf(const Tensor& axes) {
    const Point bow = horizontalBow(axes);
    const Point along = bow / axes, up = Ez / axes;
    return {std::atan2(up.y, up.z), std::atan2(along.z, along.x), std::atan2(bow.y, bow.x)};
}

int sampleIntervals(double sampleLength, double subStep) {
    double intervals = subStep > 0 ? std::round(sampleLength / subStep) : 0;
    if (!(intervals >= 1)) return 1;
    // The last entry comes on top of them.
    constexpr double Most = std::numeric_limits<int>::max() - 1;
    return static_cast<int>(std::min(intervals, Most));
}

int historyEntries(double sampleLength, double subStep) {
    return std::max(sampleIntervals(sampleLength, subStep) + 1, RecorderEntries);
}

void prepareDamping(Hull& hull, double subStep) {
    double h = subStep / 2;
    const Point &lin = hull.linearDamping, &ang = hull.angularDamping;
    hull.linearMultipliers = {dampingMultiplier(lin.x * h), dampingMultiplier(lin.y * h),
                              dampingMultiplier(lin.z * h)};
    hull.angularMultipliers = {dampingMultiplier(ang.x * h), dampingMultiplier(ang.y * h),
                               dampingMultiplier(ang.z * h)};
}

MotionReport moveShip(Hull& hull, const Field& field, bool altHeld, double sampleLength) {
    Hull& h = hull;
    Tensor& T = h.axes;
    const double dt = field.subStep;
    Point v = h.velocities.empty() ? Point{} : h.velocities[-1];
    Point w = h.rotations.empty() ? Point{} : h.rotations[-1];
    Point angles = h.attitudes.empty() ? Point{} : h.attitudes[-1];
    double heel = angles.x, trim = angles.y, yaw = angles.z;
    Point a, delta;
    const double V = h.volume, V0 = h.initialVolume;
    // Strip theory keeps the velocity of the gravity centre in the heading's horizontal frame
    // (surge, sway, heave), not turned with pitch and roll: u is that velocity.
    const bool strips = h.hydroModel == StripTheoryModel;
    Point u;

    if (strips) {
        u = turnHorizontally(static_cast<const Matrix&>(T) * v, -yaw);
        // A ship just started is under way at its ordered speed.
        if (!h.strips.underWay && u == Point{}) u.x = h.orderedSpeed;
        h.strips.underWay = true;
        const StripMotion m = stripMotion(h, field, u, w, yaw);
        u = m.velocity;
        w = m.rotation;
        delta = w * dt;
    } else if (h.hydroModel == 0) {
        // Kinematic model: the hull rides the sea surface sampled at five points.
        Point o = h.frame().origin();
        Point p0 = seaPoint(field, o);
        Point pb = seaPoint(field, toGlobal(h, {h.length / 4, 0, 0}));
        Point ps = seaPoint(field, toGlobal(h, {-h.length / 4, 0, 0}));
        Point side = (h.breadth / h.length) * cross(ps - pb, Ez);
        Point pp = seaPoint(field, p0 + side), pm = seaPoint(field, p0 - side);
        double zm = (p0.z + pb.z + ps.z + pp.z + pm.z) / 5;
        Matrix r = rotationZ(-yaw);
        Point n{dot(h.vW, r.x), dot(h.vW, r.y), dot(h.vW, r.z)};
        double newTrim = std::atan2(n.x, n.z), newHeel = std::atan2(-n.y, n.z);
        setRotationZ(T, yaw);
        rotateAxis(T, newTrim, T.y);
        rotateAxis(T, newHeel, T.x);
        v.x += newTrim * dt * Gravity;
        v.y -= newHeel * dt * Gravity;
        v.z = (zm - o.z) / dt;
        w = (Point{newHeel, newTrim, yaw} - angles) / dt;
        heel = newHeel;
        trim = newTrim;
    } else {
        // Forces and moments per unit displacement, in hull axes.
        Point F = h.vS;
        if (h.hydroModel == 1) F += (V * h.vW.z * h.vW) / T;
        a = F / V0 - Ez / T;  // net acceleration in g
        if (dot(a, a) > 1) a = unit(a);
        a = a * (Gravity * dt);
        v += a;
        Point M = h.hydroModel == 1
                      ? Gravity * (cross(h.C - h.gravityCentre, F) + cross(h.vF - h.gravityCentre, h.vS))
                      : Gravity * h.vR;
        if (h.track.count() > 3) {
            Point bend = (h.track[-1] - 2 * h.track[-2] + h.track[-3]) / T;
            M += (V0 / dt) * cross(h.C - h.gravityCentre, bend);
        }
        Tensor inertia(h.inMass);
        w += dt * (M / inertia);
        double largest = std::max({std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)});
        if (largest > MaxRotationRate) w = w * (MaxRotationRate / largest);
        const Point& mu = h.angularDamping;
        const Point& k = h.angularMultipliers;
        w.x *= k.x * (1 - 0.5 * std::tanh(mu.x * dt * w.x * w.x));
        w.y *= k.y * (1 - 0.5 * std::tanh(mu.y * dt * w.y * w.y));
        w.z *= k.z * (1 - 0.5 * std::tanh(mu.z * dt * w.z * w.z));
        double heelFactor = HeelDampingScale * heel;
        w.x *= 1 - heelFactor * heelFactor;
        delta = w * dt;
    }

    // Speed: the damping works on the difference to the ordered speed.
    if (!strips) {
        u = turnHorizontally(static_cast<const Matrix&>(T) * v, -yaw);
        u.x -= h.orderedSpeed;
        Point s = scale(scale(u, u), h.linearDamping * dt);
        scaleInPlace(u, h.linearMultipliers);
        u.y *= 1 - 0.5 * std::tanh(s.y);
        u.z *= 1 - 0.5 * std::tanh(s.z);
        u.x = h.orderedSpeed + u.x - a.x;
        v = turnHorizontally(u, yaw) / T;
    }
    h.shipSpeed = u.x;

    // Course keeping towards the ordered course.
    Point bow = horizontalBow(T);
    double error = h.course - std::atan2(-bow.y, bow.x);
    wrapAngle(error);
    if (std::fabs(error) < OnCourse)
        h.turnRate = SlowTurn;
    else if (std::fabs(error) > OffCourse && h.turnRate < OneDegree)
        h.turnRate = FastTurn;
    double reach = altHeld ? 0 : dt * h.turnRate;
    double c = std::clamp(error, -reach, reach);
    delta.z -= c;

    // Turning the axes: pitch about the horizontal transverse direction, roll about the hull's x
    // axis, yaw about the vertical.
    if (h.hydroModel != 0) {
        if (std::fabs(delta.y + trim) < PitchLimit) rotateAxis(T, delta.y, unit(cross(Ez, cross(T.y, Ez))));
        rotateAxis(T, delta.x, T.x);
    }
    rotateAxis(T, delta.z, Ez);
    const Point turned = attitudeOf(T);
    yaw = turned.z;
    if (h.hydroModel != 0) heel = turned.x, trim = turned.y;

    // Strip theory: the heading-frame velocity in the hull's axes as they now stand, so that the
    // next step finds the same velocity however the hull has turned.
    if (strips) v = turnHorizontally(u, yaw) / T;

    const MotionReport report{yaw, c, heel, trim};

    // Histories, as far back as they are read.
    const int kept = historyEntries(sampleLength, dt);
    for (PointList* history : {&h.track, &h.velocities, &h.attitudes, &h.rotations, &h.courseLog})
        history->keepLast(kept);
    h.rotations.append(w);
    Point attitude{heel, trim, yaw};
    wrapAngle(attitude.x);
    wrapAngle(attitude.y);
    wrapAngle(attitude.z);
    h.attitudes.append(attitude);
    h.velocities.append(v);

    // The rotation centre: between the centres of buoyancy and waterplane and the gravity centre.
    if (strips) {
        h.rotationCentre = h.gravityCentre;  // the velocity kept is the gravity centre's
    } else if (V > 1e-5 * V0) {
        double S = h.waterplaneArea;
        Point m = (h.C * V + h.vF * S) / (V + S);
        auto blend = [&](double g, double mi, double mu) {
            double ai = h.peakVolume * (1 - std::tanh(mu)) / 2, bi = V * (1 + std::tanh(mu)) / 2;
            return (g * ai + mi * bi) / (ai + bi);
        };
        h.rotationCentre = {blend(h.gravityCentre.x, m.x, h.linearDamping.x),
                            blend(h.gravityCentre.y, m.y, h.linearDamping.y),
                            blend(h.gravityCentre.z, m.z, h.linearDamping.z)};
    } else {
        h.rotationCentre = h.gravityCentre;
    }

    // Translation.
    Point d = dt * (v + cross(h.rotationCentre, w));
    h.position += static_cast<const Matrix&>(T) * d;
    h.track.append(h.position);
    Point o = h.frame().origin();
    h.courseLog.append({h.shipSpeed, h.course, seaLevel(field, o.x, o.y)});
    return report;
}

}  // namespace zarnia

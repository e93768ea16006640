// Strip theory in the time domain (hydromechanics model 5).
//
// The ship is cut into strips at its frames. Each strip is a two-dimensional section heaving in
// the free surface; its added mass a33(ω) and wave damping b33(ω) per unit length come from the
// close-fit source method on the frame's own immersed polyline (Frank 1967; section_coefficients).
// After Salvesen, Tuck & Faltinsen (1970), the vertical force on the strip at x of a ship moving
// ahead at speed U is that of the section in the relative vertical velocity of hull and water.
// With the hull's vertical displacement ζ(x, t) = z + ξθ (ξ the lever of the station about the
// gravity centre, θ here the rise of the bow) and D/Dt = ∂/∂t − U ∂/∂x (x forward, hull axes) the
// derivative that follows the water passing the hull,
//   v(x, t) = Dζ/Dt − w = ż + ξθ̇ − Uθ − w(x, t),
// w the vertical orbital velocity of the waves at the section's mean depth (the e^(kz) decay of
// the linear wave). −Uθ is the hull's slope seen by the passing water. The force per length is
//   f(x) = −D/Dt (a33 v) − b33 v
//        = −a33 (∂v/∂t) + U ∂(a33 v)/∂x − b33 v.
// ∂v/∂t splits into the body's acceleration z̈ + ξθ̈, −Uθ̇ and −∂w/∂t. An added-mass force on the
// body's acceleration, taken from the last step, feeds back on itself (a mass larger than the
// ship's turns the explicit step unstable), so that part goes to the mass side:
//   (m + A33) z̈ + A35 θ̈ = Fz,   A35 z̈ + (I55 + A55) θ̈ = M5,
//   A33 = Σ a33Δx, A35 = Σ ξ a33Δx, A55 = Σ ξ² a33Δx,
// Fz and M5 holding the hydrostatic and Froude–Krylov sums of the pressure pass and the rest of
// the strip forces, a33 (∂w/∂t + Uθ̇) + U ∂(a33 v)/∂x − b33 v (the wave's acceleration at the strip, the
// speed terms with U·da33/dx among them, and the radiation damping). Integrated along the hull
// the speed term gives U·(a33 v) at the ends (zero at a fine bow and stern, not at a transom) in
// heave and −U∫a33 v dx in pitch: the speed couplings of Salvesen–Tuck–Faltinsen.
//
// The coefficients are taken at one frequency (no memory functions): the natural frequency of
// the coupled heave and pitch with their added masses, found by iteration (a33 at ω, the two
// natural frequencies of the 2 × 2 problem, their mean as the next ω; three rounds). Heave and
// pitch resonance are where the damping decides the amplitude, and their natural frequencies lie
// close together for ship forms, so their mean suits both; far from resonance the motions are
// ruled by the restoring forces (long waves) or the wave forces' cancellation (short waves),
// where an error of the coefficients matters little.
#include "hydro/strip_theory.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "geometry/units.h"
#include "hydro/section_coefficients.h"
#include "sea/field.h"

namespace zarnia {

namespace {

constexpr double KinematicViscosity = 1.19e-6;  // sea water at 15 °C, m²/s
constexpr int FrequencyRounds = 3;
constexpr std::size_t MostStrips = 101;
constexpr double MaxRotationRate = 0.5235987755982988;  // π/6 rad/s, as in the other models

// The frame j as a section: (half-breadth, height) in hull axes.
std::vector<SectionPoint> frameSection(const PointList& frame) {
    std::vector<SectionPoint> s;
    s.reserve(static_cast<std::size_t>(frame.count()));
    for (int i = 0; i < frame.count(); ++i) s.push_back({std::fabs(frame[i].y), frame[i].z});
    return s;
}

// The half-contour with its long pieces cut into equal parts, so that the contour has about
// ContourPieces pieces of similar length: a frame of few points (a box's three) would otherwise
// carry one constant source along a whole side, and the method needs a dozen or more.
// A contour of more than MostContourPieces pieces (a scanned frame of hundreds of points) is
// resampled to about that many pieces instead: the method's work grows with the cube of the
// pieces, and a few dozen give the coefficients to a fraction of a per cent. The corners (a turn
// of more than 10°: a bilge, a chine, the keel) are kept, the runs between them cut into equal
// parts in proportion to their lengths.
constexpr int ContourPieces = 24;
constexpr int MostContourPieces = 40;
double pieceLength(const HalfContour& c, std::size_t i) {
    return std::hypot(c[i].y - c[i - 1].y, c[i].z - c[i - 1].z);
}
// The point at the share f of the way from a to b.
SectionPoint between(const SectionPoint& a, const SectionPoint& b, double f) {
    return {a.y + f * (b.y - a.y), a.z + f * (b.z - a.z)};
}
// The points first+1 … last of c's run from first to last, as `parts` pieces of equal arc length.
void appendRun(const HalfContour& c, std::size_t first, std::size_t last, int parts,
               HalfContour& out) {
    double total = 0;
    for (std::size_t i = first + 1; i <= last; ++i) total += pieceLength(c, i);
    double along = 0;  // arc length at the start of piece i
    std::size_t i = first + 1;
    for (int k = 1; k < parts; ++k) {
        double target = total * k / parts;
        double length = pieceLength(c, i);
        while (i < last && along + length < target) {
            along += length;
            ++i;
            length = pieceLength(c, i);
        }
        double f = length > 0 ? std::clamp((target - along) / length, 0.0, 1.0) : 0;
        out.push_back(between(c[i - 1], c[i], f));
    }
    out.push_back(c[last]);
}
HalfContour resampled(const HalfContour& c, double total) {
    std::vector<std::size_t> corners{0};
    const double turn = std::cos(10 * Pi / 180);
    for (std::size_t i = 1; i + 1 < c.size(); ++i) {
        double ay = c[i].y - c[i - 1].y, az = c[i].z - c[i - 1].z;
        double by = c[i + 1].y - c[i].y, bz = c[i + 1].z - c[i].z;
        double a = std::hypot(ay, az), b = std::hypot(by, bz);
        if (a > 0 && b > 0 && (ay * by + az * bz) / (a * b) < turn) corners.push_back(i);
    }
    corners.push_back(c.size() - 1);
    // A rough scan turns everywhere: then the whole contour is one run.
    if (corners.size() > MostContourPieces / 2) corners = {0, c.size() - 1};
    HalfContour r{c.front()};
    for (std::size_t k = 1; k < corners.size(); ++k) {
        double length = 0;
        for (std::size_t i = corners[k - 1] + 1; i <= corners[k]; ++i) length += pieceLength(c, i);
        int parts = std::max(1, static_cast<int>(std::lround(MostContourPieces * length / total)));
        appendRun(c, corners[k - 1], corners[k], parts, r);
    }
    return r;
}
HalfContour refined(const HalfContour& c) {
    double total = 0;
    for (std::size_t i = 1; i < c.size(); ++i) total += pieceLength(c, i);
    if (!(total > 0)) return c;
    if (c.size() > MostContourPieces + 1) return resampled(c, total);
    const double longest = total / ContourPieces;
    HalfContour r{c.front()};
    for (std::size_t i = 1; i < c.size(); ++i) {
        int parts = std::max(1, static_cast<int>(std::ceil(pieceLength(c, i) / longest - 1e-9)));
        for (int k = 1; k < parts; ++k)
            r.push_back(between(c[i - 1], c[i], static_cast<double>(k) / parts));
        r.push_back(c[i]);
    }
    return r;
}

// a33 and b33 (per ρ) of one section at ω: the close-fit method, or, for a contour it refuses,
// the Lewis form's high-frequency added mass without damping.
void sectionCoefficients(const ImmersedSection& s, double omega, double& a33, double& b33) {
    a33 = b33 = 0;
    if (s.beam <= 0 || s.draught <= 0 || s.halfContour.size() < 2) return;
    try {
        HeaveCoefficients c = closeFitHeave(s.halfContour, omega, 1, Gravity);
        if (std::isfinite(c.addedMass) && std::isfinite(c.damping) && c.addedMass >= 0) {
            a33 = c.addedMass;
            b33 = std::max(c.damping, 0.0);
            return;
        }
    } catch (const std::invalid_argument&) {
    }
    try {
        a33 = lewisAddedMassInfinite(s.beam, s.draught, s.area, 1);
    } catch (const std::invalid_argument&) {
        a33 = 0;
    }
}

// The mean of the two natural frequencies of heave and pitch with the masses m (2 × 2, symmetric)
// and the restoring coefficients c: the roots λ = ω² of det(c − λm) = 0.
double meanNaturalFrequency(const double m[3], const double c[3]) {
    // m = [m0 m1; m1 m2], c likewise.
    double a = m[0] * m[2] - m[1] * m[1];
    double b = -(c[0] * m[2] + c[2] * m[0] - 2 * c[1] * m[1]);
    double d = c[0] * c[2] - c[1] * c[1];
    double disc = std::max(b * b - 4 * a * d, 0.0);
    double l1 = (-b - std::sqrt(disc)) / (2 * a), l2 = (-b + std::sqrt(disc)) / (2 * a);
    double w1 = std::sqrt(std::max(l1, 0.0)), w2 = std::sqrt(std::max(l2, 0.0));
    if (w1 == 0) return w2;
    return (w1 + w2) / 2;
}

}  // namespace

double pressureDecayWaveNumber(const Field& field) {
    double sum = 0, weight = 0;
    for (const WaveTrain& t : field.trains) {
        if (!(t.height > 0) || !(t.length > 0)) continue;
        double h2 = t.height * t.height;
        sum += h2 * t.waveNumber();
        weight += h2;
    }
    return weight > 0 ? sum / weight : 0;
}

void prepareStrips(Hull& hull) {
    StripModel& s = hull.strips;
    s.sections.clear();
    s.orbitalVelocity.clear();

    // The immersed sections of the frames at the initial waterline, stern to stem.
    struct Cut {
        double x;
        ImmersedSection section;
    };
    std::vector<Cut> cuts;
    // At most MostStrips frames, evenly picked by number (the first and the last among them):
    // a hull of thousands of frames would cost seconds for no better sums.
    std::vector<std::size_t> drawn;  // the frames that are drawn at all
    for (std::size_t j = 0; j < hull.frames.size() && j < hull.frameX.size(); ++j)
        if (hull.frames[j].count() >= 2) drawn.push_back(j);
    const std::size_t frames = drawn.size();
    const std::size_t picked = std::min<std::size_t>(frames, MostStrips);
    for (std::size_t pick = 0; pick < picked; ++pick) {
        std::size_t j = drawn[picked > 1 ? pick * (frames - 1) / (picked - 1) : 0];
        const PointList& f = hull.frames[j];
        ImmersedSection is;
        try {
            is = immersedSection(frameSection(f), 0);
        } catch (const std::invalid_argument&) {
            continue;
        }
        is.halfContour = refined(is.halfContour);
        cuts.push_back({hull.frameX[j], is});
    }
    std::stable_sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.x < b.x; });
    const std::size_t n = cuts.size();
    s.sections.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        StripSection& sec = s.sections[i];
        const ImmersedSection& is = cuts[i].section;
        sec.x = cuts[i].x;
        sec.beam = is.beam;
        sec.draught = is.draught;
        sec.area = is.area;
        // The orbital velocity is taken at the centroid depth of the section's equivalent
        // rectangle (beam × mean draught A/b): half the mean draught.
        sec.meanDepth = is.beam > 0 ? -0.5 * is.area / is.beam : 0;
        // Trapezoid weights: each station stands for half the spacing to either neighbour.
        double before = i > 0 ? cuts[i].x - cuts[i - 1].x : 0;
        double after = i + 1 < n ? cuts[i + 1].x - cuts[i].x : 0;
        sec.weight = (before + after) / 2;
    }

    // Inertia: the displaced water's about the origin, or the scenario's radii of gyration.
    const double V0 = hull.initialVolume;
    const Matrix& I = hull.inMass;
    const Point& k = s.gyration;
    auto radius = [&](double share, double size, double fallback) {
        return share > 0 ? V0 * (share * size) * (share * size) : fallback;
    };
    s.inertia = {radius(k.x, hull.breadth, I.x.x), radius(k.y, hull.length, I.y.y),
                 radius(k.z, hull.length, I.z.z)};

    // Heave and pitch restoring about the gravity centre (per ρ), with levers ξ = x − xG:
    // C33 = gS, C35 = gS(xF − xG), C55 = g(I_L about F + S(xF − xG)² + V(zB − zG)).
    const Point& G = hull.gravityCentre;
    const double S0 = hull.initialWaterplaneArea;
    const double xF = hull.initialVF.x - G.x;
    const double c[3] = {Gravity * S0, Gravity * S0 * xF,
                         Gravity * (hull.initialMW.y.y + S0 * xF * xF +
                                    V0 * (hull.initialC.z - G.z))};

    // The frequency: heave's without added mass to begin with, then the coupled natural
    // frequencies' mean with the added masses at the last one.
    double omega = S0 > 0 && V0 > 0 ? std::sqrt(Gravity * S0 / V0) : 1;
    for (int round = 0; round < FrequencyRounds; ++round) {
        s.A33 = s.A35 = s.A55 = 0;
        for (std::size_t i = 0; i < n; ++i) {
            StripSection& sec = s.sections[i];
            sectionCoefficients(cuts[i].section, omega, sec.a33, sec.b33);
            double xi = sec.x - G.x;
            s.A33 += sec.a33 * sec.weight;
            s.A35 += xi * sec.a33 * sec.weight;
            s.A55 += xi * xi * sec.a33 * sec.weight;
        }
        const double m[3] = {V0 + s.A33, s.A35, s.inertia.y + s.A55};
        double next = meanNaturalFrequency(m, c);
        if (!(next > 0) || !std::isfinite(next)) break;
        omega = next;
    }
    s.ready = true;
}

// Roll damping (per ρ). With the scenario's equivalent ratio ζ at 10°: the equivalent linear
// coefficient 2ζ√(C44·I44), C44 = gV·GM, half of it linear and half quadratic at 10° (a quadratic
// moment B2·p|p| equals (8/3π)·ω·φa·B2 linearly over a cycle of amplitude φa). Otherwise a
// simplified estimate after Ikeda, Himeno & Tanaka (1978), without bilge keels, the wave part left
// out (small at the roll resonance of ship forms):
//   friction (Kato):  B_F = (4/3π) S r³ φa ω C_f (1 + 4.1 U/ωL),  C_f = 1.328 (3.22 r² φa² ω/ν)^−½,
//                     r = ((0.887 + 0.145 Cb) S/L + 2 OG)/π, linear;
//   eddy:             B_E = (4/3π) L T⁴ ω φa C_R · K²/(1 + K²), K = 0.04 ωL/U (1 at rest),
//                     C_R = 1 for round-bilge sections, quadratic: B2 = ½ L T⁴ C_R K²/(1 + K²);
//   lift:             B_L = ½ L T U k_N l0 lR (1 + 1.4 OG/lR + 0.7 OG²/(l0 lR)),
//                     k_N = 2πT/L + κ(4.1 B/L − 0.045), l0 = 0.3 T, lR = 0.5 T, linear;
// S the wetted surface, OG the depth of the gravity centre under the waterline, ω the roll's
// natural frequency.
RollDamping rollDamping(const Hull& hull, double speed) {
    const StripModel& s = hull.strips;
    RollDamping d;
    const double V0 = hull.initialVolume;
    const double I44 = s.inertia.x;
    const double C44 = Gravity * V0 * std::max(hull.metacentricHeight, 0.0);
    if (!(I44 > 0) || !(V0 > 0)) return d;
    const double omega = C44 > 0 ? std::sqrt(C44 / I44) : 0.1;
    const double phi = RollReferenceAmplitude;
    const double U = std::fabs(speed);
    if (s.rollDampingRatio > 0) {
        double equivalent = 2 * s.rollDampingRatio * std::sqrt(std::max(C44, 0.0) * I44);
        d.linear = equivalent / 2;
        d.quadratic = (equivalent / 2) / (8 / (3 * Pi) * omega * phi);
        return d;
    }
    const double L = hull.length, B = hull.breadth, T = hull.draught;
    const double S = hull.initialWettedArea;
    const double OG = -hull.gravityHeight;
    const double Cb = V0 / (L * B * T);
    // Friction.
    double r = std::max(((0.887 + 0.145 * Cb) * S / L + 2 * OG) / Pi, 0.1 * T);
    double cf = 1.328 / std::sqrt(3.22 * r * r * phi * phi * omega / KinematicViscosity);
    double friction = 4 / (3 * Pi) * S * r * r * r * phi * omega * cf * (1 + 4.1 * U / (omega * L));
    // Eddy, fading with speed.
    constexpr double RoundBilge = 1.0;
    double K = U > 0 ? 0.04 * omega * L / U : 0;
    double fade = U > 0 ? K * K / (1 + K * K) : 1;
    double eddy = 0.5 * L * T * T * T * T * RoundBilge * fade;
    // Lift of the hull moving ahead; the midship coefficient of the fullest section decides how
    // much the bilge adds.
    double Cm = 0, fullest = 0;
    for (const StripSection& sec : s.sections)
        if (sec.area > fullest && sec.beam > 0 && sec.draught > 0)
            fullest = sec.area, Cm = sec.area / (sec.beam * sec.draught);
    double kappa = Cm < 0.92 ? 0 : Cm < 0.97 ? 0.1 : 0.3;
    double kN = 2 * Pi * T / L + kappa * (4.1 * B / L - 0.045);
    double l0 = 0.3 * T, lR = 0.5 * T;
    double lift = 0.5 * L * T * U * kN * l0 * lR * (1 + 1.4 * OG / lR + 0.7 * OG * OG / (l0 * lR));
    d.linear = friction + std::max(lift, 0.0);
    d.quadratic = eddy;
    return d;
}

StripMotion stripMotion(Hull& hull, const Field& field, const Point& velocity,
                        const Point& rotation, double yaw) {
    Hull& h = hull;
    if (!h.strips.ready) prepareStrips(h);
    StripModel& s = h.strips;
    const double dt = field.subStep;
    const Matrix& axes = h.axes;
    const double V0 = h.initialVolume;
    Point u = velocity, w = rotation;
    const double U = u.x;

    // The heading's horizontal frame in sea axes, the hull's x axis and the pitch axis (the
    // horizontal transverse direction the motion step turns the pitch about).
    const Point e1{std::cos(yaw), std::sin(yaw), 0}, e2{-std::sin(yaw), std::cos(yaw), 0};
    const Point hullX = axes * Point{1, 0, 0};
    const Point pitchAxis = unit(cross(Ez, cross(axes * Point{0, 1, 0}, Ez)));
    const Point omega = w.x * hullX + w.y * pitchAxis + w.z * Ez;  // sea axes
    const Base frame = h.frame();
    const Point G = toGlobal(frame, h.gravityCentre);
    const Point velocityG = e1 * u.x + e2 * u.y + Ez * u.z;

    // The pressure pass's sums (per ρ, sea axes): buoyancy and Froude–Krylov less the weight, and
    // their moment about the gravity centre.
    Point force = Gravity * (axes * h.vS) - Gravity * V0 * Ez;
    Point moment = Gravity * (axes * h.vR);

    // The strips: relative vertical velocity v, the wave's vertical velocity w and its rate, the
    // lever d (vertical velocity of the station per unit pitch rate, ±ξ).
    // The slope of the hull's centreline (rise per length forward) and its rate of change.
    const double slope = hullX.z / std::max(std::hypot(hullX.x, hullX.y), 1e-9);
    const double slopeRate = cross(omega, hullX).z;
    const std::size_t n = s.sections.size();
    const bool waves = field.seaModel() != 0;
    const WaveInstant now = field.instant(h.position);
    if (s.orbitalVelocity.size() != n) s.orbitalVelocity.assign(n, std::nan(""));
    double fz = 0, m5 = 0, a35 = 0, a55 = 0;
    // a33·v at each station, for the speed term's slope along the hull.
    thread_local std::vector<double> carried, lever;
    carried.resize(n);
    lever.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        const StripSection& sec = s.sections[i];
        Point p = toGlobal(frame, {sec.x, 0, sec.meanDepth});
        double body = velocityG.z + cross(omega, p - G).z;
        double orbital = 0;
        if (waves) {
            // The particle whose mean position is the station at the section's mean depth: a
            // grouped train's decay takes twice the label's depth, a regular train's the depth
            // itself (see trainDisplacement).
            for (const WaveTrain& train : field.trains) {
                Point label{p.x, p.y, train.regular ? sec.meanDepth : sec.meanDepth / 2}, v;
                trainMotion(train, now, label, v);
                orbital += v.z;
            }
        }
        double& last = s.orbitalVelocity[i];
        double rate = std::isfinite(last) && dt > 0 ? (orbital - last) / dt : 0;
        last = orbital;
        double d = cross(pitchAxis, p - G).z;
        // The water passing along the hull at U sees the section sink at U times the hull's
        // slope: v is D/Dt of the relative displacement, not the body's velocity alone.
        double v = body - U * slope - orbital;
        // −a33·∂v/∂t less the body's acceleration (on the mass side): the wave's acceleration
        // and the slope's rate of change; then the radiation damping.
        double f = sec.a33 * (rate + U * slopeRate) - sec.b33 * v;
        fz += f * sec.weight;
        m5 += d * f * sec.weight;
        a35 += d * sec.a33 * sec.weight;
        a55 += d * d * sec.a33 * sec.weight;
        carried[i] = sec.a33 * v;
        lever[i] = d;
    }
    // The speed term U ∂(a33 v)/∂x, the slope by central differences (one-sided at the ends).
    for (std::size_t i = 0; i < n && U != 0; ++i) {
        std::size_t lo = i > 0 ? i - 1 : i, hi = i + 1 < n ? i + 1 : i;
        double dx = s.sections[hi].x - s.sections[lo].x;
        if (!(dx > 0)) continue;
        double f = U * (carried[hi] - carried[lo]) / dx;
        fz += f * s.sections[i].weight;
        m5 += lever[i] * f * s.sections[i].weight;
    }

    // Heave and pitch: the 2 × 2 system with the added masses on the mass side.
    double Fz = force.z + fz;
    double M5 = dot(moment, pitchAxis) + m5;
    double m11 = V0 + s.A33, m12 = a35, m22 = s.inertia.y + a55;
    double det = m11 * m22 - m12 * m12;
    double heaveAcceleration = 0, pitchAcceleration = 0;
    if (det > 0) {
        heaveAcceleration = (m22 * Fz - m12 * M5) / det;
        pitchAcceleration = (m11 * M5 - m12 * Fz) / det;
    }
    u.z += heaveAcceleration * dt;
    w.y += pitchAcceleration * dt;

    // Roll: the pressure moment about the hull's x axis, the damping linear and quadratic in the
    // rate, taken implicitly (p' = (p + Δt·M/I)/(1 + Δt(B1 + B2|p|)/I): stable at any rate).
    RollDamping roll = rollDamping(h, U);
    double I44 = s.inertia.x;
    if (I44 > 0) {
        double p = w.x + dt * dot(moment, hullX) / I44;
        w.x = p / (1 + dt * (roll.linear + roll.quadratic * std::fabs(w.x)) / I44);
    }
    // Yaw: the pressure moment about the vertical and the damping factor μχ, as in the other
    // models; the course keeping turns the heading besides.
    if (s.inertia.z > 0) w.z += dt * dot(moment, Ez) / s.inertia.z;
    const Point& mu = h.angularDamping;
    const Point& k = h.angularMultipliers;
    w.z *= k.z * (1 - 0.5 * std::tanh(mu.z * dt * w.z * w.z));
    double largest = std::max({std::fabs(w.x), std::fabs(w.y), std::fabs(w.z)});
    if (largest > MaxRotationRate) w = w * (MaxRotationRate / largest);

    // Sway: the horizontal force across the heading, with the damping factor μη.
    if (V0 > 0) u.y += dt * dot(force, e2) / V0;
    double sway = h.linearDamping.y * dt * u.y * u.y;
    u.y *= h.linearMultipliers.y * (1 - 0.5 * std::tanh(sway));
    // Surge: the engine holds the ordered speed; a change of the order is taken up with the
    // damping factor μξ. The waves' surge force is left to the engine (its mean, the added
    // resistance, is what the engine makes up for).
    u.x = h.orderedSpeed + (u.x - h.orderedSpeed) * h.linearMultipliers.x;
    return {u, w};
}

}  // namespace zarnia

// What the strip-theory hydromechanics (model 5) keeps with the ship: the settings the scenario
// gives it, the sectional coefficients made from the hull's own frames at the initial waterline,
// and the little state its motion step carries from one sub-step to the next.
//
// Plain data, held by the Hull as one member; hydro/strip_theory makes and uses it. All masses,
// inertias and damping coefficients are per unit density of the water (ρ = 1): added mass per
// length in m², A33 in m³, A55 in m⁵, and so on, as the hull's own volumes and inertia are.
#pragma once

#include <vector>

#include "geometry/vector.h"

namespace zarnia {

// One strip: a hull frame and the coefficients of its immersed section.
struct StripSection {
    double x = 0;          // station, m, hull axes (forward from midship)
    double weight = 0;     // length of hull the strip stands for (trapezoid rule), m
    double beam = 0;       // b at the initial waterline, m
    double draught = 0;    // T of the section, m
    double area = 0;       // immersed area, m²
    double meanDepth = 0;  // depth where the orbital velocity is taken (≤ 0), m
    double a33 = 0;        // heave added mass per length, m² (per ρ)
    double b33 = 0;        // heave wave damping per length, m²/s (per ρ)
};

struct StripModel {
    // ---- Settings (scenario) ----
    // Radii of gyration: k_xx as a share of the breadth, k_yy and k_zz as shares of the length;
    // 0 takes the inertia of the displaced water about the hull's origin for that axis.
    Point gyration;
    // Roll damping as the equivalent share of critical damping at 10° of roll; 0 takes the
    // estimate from the hull's form and speed.
    double rollDampingRatio = 0;

    // ---- Made from the hull when the ship starts (prepareStrips) ----
    bool ready = false;
    std::vector<StripSection> sections;  // stern to stem
    double A33 = 0, A35 = 0, A55 = 0;    // Σ a33Δx, Σ ξ a33Δx, Σ ξ² a33Δx, ξ from the gravity centre
    Point inertia;                       // roll, pitch and yaw moments of inertia, m⁵ (per ρ)

    // ---- State of the motion step ----
    bool underWay = false;               // the first step has set the ordered speed
    std::vector<double> orbitalVelocity; // vertical orbital velocity at each strip, last step, m/s

    // Forgets what was made from the hull and the motion's state: the next step of the model
    // makes them again (a new hull, a new draught, a restart).
    void restart() {
        ready = false;
        underWay = false;
        sections.clear();
        orbitalVelocity.clear();
    }
};

}  // namespace zarnia

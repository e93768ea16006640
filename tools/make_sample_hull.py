#!/usr/bin/env python3
"""Prints the built-in sample hull "Zarnia" as a .vsl file (data/Zarnia.vsl).

The hull is a smooth form of our own: sections are superellipses whose fullness falls off towards
the ends, the bottom rises along the stern and stem profiles, the sides flare above the design
waterline, the main deck amidships carries a bulwark, the forecastle rises to the stem. Frame
positions, point counts and the quoted beginnings and ends of the lines are fixed; everything in
between comes from the form below.

    python3 tools/make_sample_hull.py > data/Zarnia.vsl
    python3 tools/make_sample_hull.py --check     # prints the form coefficients instead
"""
import argparse
import math
import sys

L, B, T = 123.7, 16.8, 6.4
HALF = B / 2
MID_X = 61.85

FRAME_X = [0, 3.638, 7.277, 10.915, 14.553, 18.191, 21.829, 25.468, 29.106, 32.744, 36.382,
           40.021, 43.659, 47.297, 50.935, 54.574, 61.85, 69.127, 72.765, 76.403, 80.041, 83.318,
           87.318, 90.956, 94.594, 98.232, 101.87, 105.509, 109.147, 112.785, 116.424, 120.062,
           122.79]
COUNTS = [15, 19, 27, 22, 20, 18, 32, 41, 37, 32, 28, 31, 34, 34, 33, 28, 29, 32, 32, 30, 33, 32,
          32, 31, 32, 29, 24, 27, 27, 26, 29, 25, 16]


def num(v):
    """Compact number text: at most four decimals, no trailing zeros, ".5" for 0.5."""
    s = ('%.4f' % v).rstrip('0').rstrip('.')
    if s in ('-0', ''):
        s = '0'
    if s.startswith('0.'):
        s = s[1:]
    elif s.startswith('-0.'):
        s = '-' + s[2:]
    return s


def line(pairs, head=()):
    return ' '.join([str(h) if isinstance(h, int) else num(h) for h in head] +
                    [num(a) + ' ' + num(b) for a, b in pairs])


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3 - 2 * t)


# --- Stern profile (z, x): keel end, sternpost, counter, raked transom up to the deck ---------
def stern_profile():
    head = [(0, 7.277), (0, 6.402), (.024, 6.241), (.2, 6.138), (1, 6.138)]
    tail = [(10.99, -1.2), (11.766, -.987)]
    body = []
    # post straight up to 4.66, then the counter sweeps aft to x = 0 at z = 6.178
    for z in (2, 3, 4, 4.66):
        body.append((z, 6.138))
    for k in range(1, 10):
        t = k / 9
        z = 4.66 + (6.178 - 4.66) * (1 - (1 - t) ** 2)
        x = 6.138 * (1 - t) ** 1.6 if k < 9 else 0.0
        body.append((z, x))
    # the raked counter above the waterline, aft to the knuckle at 10.99
    for z in (7.2, 8.2, 9.2, 10.2, 10.6, 10.8):
        body.append((z, -1.2 * ((z - 6.178) / (10.99 - 6.178)) ** 0.7))
    pairs = head + body + tail
    assert len(pairs) == 26, len(pairs)
    return pairs


def profile_x_to_z(profile, x):
    """Height at which the stern profile (above the post) passes abscissa x (aft of the post)."""
    for (z0, x0), (z1, x1) in zip(profile, profile[1:]):
        if z1 > z0 and (x0 - x) * (x1 - x) <= 0 and x0 != x1 and x0 < 6.138 + 1e-9:
            return z0 + (z1 - z0) * (x - x0) / (x1 - x0)
    raise ValueError(x)


# --- Stem profile (z, x): forefoot, ram bow, raked stem --------------------------------------
def stem_profile():
    head = [(0, 112.785), (0, 112.96), (.0234, 114.217), (.09, 115.913), (.12, 116.424)]
    tail = [(13.6, 122.5), (14.463, 122.4)]
    body = [(.3, 118.3), (.687, 120.062), (1.1, 121.5), (1.538, 122.79), (2.0, 123.9),
            (2.5, 124.7), (3.0, 125.08), (3.425, 125.1706), (3.8, 125.05), (4.2, 124.7),
            (4.6, 124.2), (5.0, 123.75), (5.5, 123.4), (6.0, 123.2), (6.4, 123.1), (6.7, 123.05),
            (7.0, 123.0), (7.25, 122.97), (7.5, 122.95), (7.75, 122.92), (8.0, 122.9),
            (8.6, 122.86), (9.2, 122.83), (9.8, 122.81), (10.5, 122.79), (11.2, 122.72),
            (12.0, 122.65), (12.8, 122.58), (13.2, 122.54)]
    pairs = head + body + tail
    assert len(pairs) == 36, len(pairs)
    return pairs


# --- The form ---------------------------------------------------------------------------------
def waterline_half_breadth(x):
    """Half-breadth at the design waterline: a parallel middle body between 56 and 68 m."""
    if 56 <= x <= 68:
        return HALF
    if x < 56:
        t = (56 - x) / (56 + 0.2)
        return HALF * max(0.0, 1 - t ** 1.7) ** 0.85
    t = (x - 68) / (123.15 - 68)
    return HALF * max(0.0, 1 - t ** 1.6) ** 0.9


def fullness(x):
    """Superellipse exponent of the section below the waterline: 6 amidships, fine at the ends."""
    if 56 <= x <= 68:
        return 6.0
    if x < 56:
        return 1.0 + 5.0 * smooth((x - 6) / 50)
    return 0.9 + 5.1 * smooth((120 - x) / 50)


def bottom(x):
    """Height of the bottom at the centre plane (the profile where it leaves the keel)."""
    return 0.0


def deck_half_breadth(x):
    """Half-breadth at the main deck: wall-sided amidships, flared forward, tucked aft."""
    wl = waterline_half_breadth(x)
    if x < 44:
        return min(HALF, wl + 0.55 * (1 - smooth(x / 44)) * 3.0 + 0.05)
    if x > 80:
        return min(HALF, wl + 3.2 * smooth((x - 80) / 42))
    return HALF


def flat_bottom(x):
    """Half-breadth of the flat bottom: none in the fine sections, 45 % of the waterline amidships."""
    return waterline_half_breadth(x) * 0.45 * smooth((fullness(x) - 2) / 4)


def section_y(x, z, z0, zd):
    """Half-breadth at height z of the section at x whose bottom is at z0 and deck at zd."""
    wl = waterline_half_breadth(x)
    if z <= T:
        u = (z - z0) / (T - z0) if T > z0 else 1.0
        m = fullness(x)
        flat = flat_bottom(x)
        return flat + (wl - flat) * (1 - (1 - min(max(u, 0), 1)) ** m) ** (1 / m)
    dk = deck_half_breadth(x)
    t = (z - T) / (zd - T)
    return wl + (dk - wl) * t ** 1.3


# Heights at which every frame is sampled below the design waterline, closer at the bilge.
LEVELS = [0.06, 0.15, 0.3, 0.5, 0.75, 1.05, 1.4, 1.8, 2.3, 2.9, 3.6, 4.4, 5.3, T]


def spaced(z0, z1, n, bias=1.0):
    """n heights from z0 to z1, closer together near the bottom."""
    if n == 1:
        return [z0]
    return [z0 + (z1 - z0) * (k / (n - 1)) ** bias for k in range(n)]


def sheer(x):
    """Main deck height along the hull."""
    if x <= 25.468:
        return 11.766 - (11.766 - 11.545) * smooth(x / 25.468)
    if x <= 98.232:
        return 11.4
    return 11.4 + 2.9 * smooth((x - 98.232) / 24.5)


def frame_pairs(j, stern):
    """(z, y) pairs of frame j (1-based), exactly COUNTS[j-1] of them (frame 31: one more)."""
    x = FRAME_X[j - 1]
    n = COUNTS[j - 1]
    zd = sheer(x)
    pairs = []
    if j == 1:
        pairs = [(6.178, 0), (6.286, .27), (6.398, .426)]
        rest = n - len(pairs)
        zd = 11.75
        for z in spaced(6.398, zd, rest + 1, 1.0)[1:]:
            t = (z - 6.398) / (zd - 6.398)
            pairs.append((z, .426 + (deck_half_breadth(x) - .426) * t ** 1.3))
        return pairs
    if j == 33:
        # Through the ram bow: out to the bulb, in at its neck, flared, back to the stem at 10.5.
        shape = [(1.538, 0), (1.9, .08), (2.4, .14), (2.9, .18), (3.425, .2), (3.9, .19),
                 (4.4, .17), (4.9, .16), (5.5, .17), (6.4, .2), (7.2, .25), (8.0, .3), (8.8, .32),
                 (9.5, .3), (10.1, .18), (10.5, 0)]
        assert len(shape) == n
        return shape
    if j == 2:
        z0 = profile_x_to_z(stern, x)
    elif j == 31:
        z0 = .12
    elif j == 32:
        z0 = .687
    else:
        z0 = 0.0
    # Ends of the line above the main deck.
    if 8 <= j <= 25:
        top = []  # filled below: bulwark up to 13.4 and back down inboard
        tail_points = 3
    elif j == 7:
        tail_points = 1
    elif 26 <= j <= 30:
        tail_points = 1
    else:
        tail_points = 0
    start = [(z0, 0.0)]
    if z0 == 0.0 and flat_bottom(x) > 0.05:
        # keel point, then the flat bottom at the same height (collapses on reading)
        start.append((0.0, flat_bottom(x)))
    body_n = n - len(start) - tail_points
    # Below the waterline every frame is sampled at the same heights, so that the polylines of
    # neighbouring frames nest exactly; above it the flared side is convex and any spacing nests.
    below = [z for z in LEVELS if z > z0 + 0.02]
    above_n = body_n - len(below)
    assert above_n >= 1, (j, body_n)
    zs = below + [T + (zd - T) * (k / above_n) ** 1.1 for k in range(1, above_n + 1)]
    body = [(z, section_y(x, z, z0, zd)) for z in zs]
    pairs = start + body
    yd = pairs[-1][1]
    if j == 7:
        pairs[-1] = (11.545, 6.276)
        pairs.append((11.545, 6.0))
    elif 8 <= j <= 25:
        ytop = min(yd + 0.1, HALF)
        pairs += [(13.4, ytop), (13.4, ytop - 0.3), (11.4, ytop - 0.3)]
    elif 26 <= j <= 30:
        pairs.append((zd, yd - 0.2))
    if j == 31:
        pairs.append((zd + 0.05, yd - 0.1))  # one pair beyond the count: not read
        assert len(pairs) == n + 1, (j, len(pairs), n)
    else:
        assert len(pairs) == n, (j, len(pairs), n)
    return pairs


COMMENTS = [
    "; Zarnia - built-in sample hull of the seakeeping experiment",
    "; Single-screw cargo liner of the 1960s type, ram bow, cruiser stern",
    "; Length between perpendiculars    123.7 m",
    "; Moulded breadth                   16.8 m",
    "; Design draught                     6.4 m",
    "; Depth to the main deck            11.4 m amidships, bulwark to 13.4 m",
    "; Forecastle rising to 14.46 m at the stem",
    "; 33 frames from the transom to the forefoot; midship frame 16 at x = 61.85 m",
    "; Offsets: half-breadths y at heights z above the keel line, metres",
    "; Lines: stern profile (z x), stern width (z y), frames (n x z y ...),",
    ";        stem width (z y), stem profile (z x)",
    "; Generated by tools/make_sample_hull.py",
]


def sample_text():
    stern = stern_profile()
    out = list(COMMENTS)
    out.append("\x1e <Zarnia ~ учебный корабль для вычислительного эксперимента в штормовом море>")
    out.append("33 16")
    out.append("123.7 16.8 6.4")
    out.append("")
    out.append(line(stern, [26]))
    out.append("6 0 .03 4.66 .03 6.17 0 6.4 .1 11 .15 11.765 .1")
    out.append("")
    for j in range(1, 34):
        pairs = frame_pairs(j, stern)
        out.append(line(pairs, [COUNTS[j - 1], FRAME_X[j - 1]]))
    out.append("")
    out.append("11 0 0 6.4 0 7.2 0 7.5 .25 7.72 .25 8 0 11.05 0 12 .02 13.816 .15 14.25 .2 14.463 .25")
    out.append(line(stem_profile(), [36]))
    return "\n".join(out) + "\n"


def y_at(pairs, z):
    """Half-breadth of a frame at height z along its rising part, or None outside it."""
    for (z0, y0), (z1, y1) in zip(pairs, pairs[1:]):
        if z1 < z0:
            break
        if z1 > z0 and z0 <= z <= z1:
            return y0 + (y1 - y0) * (z - z0) / (z1 - z0)
    return None


def crossings():
    """Frames whose body-plan curve leaves its neighbour nearer amidships (below the main deck)."""
    stern = stern_profile()
    frames = [frame_pairs(j, stern)[:COUNTS[j - 1]] for j in range(1, 34)]
    bad = []
    for k in range(32):
        outer, inner = (k + 1, k) if FRAME_X[k + 1] <= MID_X else (k, k + 1)
        for z, y in frames[inner]:
            if z > 11.3:
                continue
            yo = y_at(frames[outer], z)
            if yo is not None and y > yo + 1e-6:
                bad.append((inner + 1, outer + 1, z, y, yo))
    return bad


def coefficients():
    """Block coefficient and waterplane from the generated offsets (trapezoids)."""
    stern = stern_profile()
    areas, wl = [], []
    for j in range(1, 34):
        pairs = frame_pairs(j, stern)[:COUNTS[j - 1]]
        a = 0.0
        y_at_t = 0.0
        for (z0, y0), (z1, y1) in zip(pairs, pairs[1:]):
            lo, hi = min(z0, z1), max(z0, z1)
            if hi <= lo or lo >= T:
                continue
            # part of the segment below T
            zt = min(hi, T)
            ya = y0 + (y1 - y0) * (lo - z0) / (z1 - z0)
            yb = y0 + (y1 - y0) * (zt - z0) / (z1 - z0)
            a += (zt - lo) * (ya + yb) / 2 * (1 if z1 > z0 else -1)
            if lo <= T <= hi:
                y_at_t = yb
        areas.append(2 * a)
        wl.append(2 * y_at_t)
    vol = sum((FRAME_X[k + 1] - FRAME_X[k]) * (areas[k] + areas[k + 1]) / 2 for k in range(32))
    wpa = sum((FRAME_X[k + 1] - FRAME_X[k]) * (wl[k] + wl[k + 1]) / 2 for k in range(32))
    am = areas[16]
    return {"volume": vol, "Cb": vol / (L * B * T), "Cm": am / (B * T),
            "Cw": wpa / (L * B), "midship_area": am}


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                epilog="Without --check the hull goes to the standard output.")
    p.add_argument("--check", action="store_true",
                   help="print the form coefficients and any crossing frames instead")
    a = p.parse_args()
    if a.check:
        for k, v in coefficients().items():
            print("%-14s %.4f" % (k, v))
        for c in crossings():
            print("frame %d outside frame %d at z=%.3f: %.3f > %.3f" % c)
    else:
        sys.stdout.write(sample_text())
    return 0


if __name__ == "__main__":
    sys.exit(main())

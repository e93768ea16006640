#!/usr/bin/env python3
"""Polar diagrams of a Zarnia sweep.

    plot_sweep.py SWEEP_CSV TRAINS_CSV OUT_DIR

SWEEP_CSV is the sweep's table (course_deg, speed_kn, then the lowest, mean and highest value of
the eight quantities); TRAINS_CSV the sea's wave trains (name, wavelength, height, the compass
bearing they travel towards), or a file that is not there. One PNG per quantity goes into OUT_DIR:
the course around the circle, north up and clockwise as on the compass card, one curve per speed,
and an arrow at the rim for each wave train, pointing the way its waves run.

Exit code 3 when matplotlib cannot be imported (the program then keeps the table alone), 1 for a
table it cannot read or a diagram it cannot write (the file and the reason on the error stream).
A diagram is written whole or not at all: into a temporary file beside it, then renamed.
"""
import csv
import math
import os
import sys

NO_MATPLOTLIB = 3

# The diagrams: file name, title, and how a run's value is taken from its row.
def largest(name):
    """The largest excursion to either side: max(|lowest|, |highest|)."""
    return lambda row: max(abs(row[name + "_low"]), abs(row[name + "_high"]))


DIAGRAMS = [
    ("roll", "Largest roll angle to either side, °", largest("roll")),
    ("pitch", "Largest pitch angle to either side, °", largest("pitch")),
    ("heave", "Largest heave up or down, m", largest("heave")),
    ("bow_acceleration", "Largest vertical acceleration at the bow, g", largest("bow_acc")),
    ("midship_acceleration", "Largest vertical acceleration at midship, g",
     largest("midship_acc")),
    ("speed_loss", "Mean speed loss, kn", lambda row: row["speed_loss_mean"]),
]


def read_sweep(path):
    """Rows of the table as dictionaries of floats, keyed by the column name without its unit."""
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader)
        keys = [h.rsplit("_", 1)[0] for h in header]
        rows = []
        for fields in reader:
            if not fields:
                continue
            if len(fields) != len(keys):
                raise ValueError("a line with %d fields, not %d" % (len(fields), len(keys)))
            rows.append(dict(zip(keys, (float(v) for v in fields))))
    return rows


def read_trains(path):
    """(name, wavelength m, height m, bearing of travel °) of each train, or none."""
    trains = []
    try:
        with open(path, newline="", encoding="utf-8") as f:
            for row in csv.DictReader(f):
                trains.append((row["train"], float(row["wavelength_m"]), float(row["height_m"]),
                               float(row["direction_deg"])))
    except (OSError, KeyError, ValueError):
        return []
    return trains


def closes_circle(courses):
    """Whether the courses, evenly spaced, go round the whole circle (0:345:15 does)."""
    if len(courses) < 3:
        return False
    gaps = [b - a for a, b in zip(courses, courses[1:])]
    return abs(courses[-1] - courses[0] + min(gaps) - 360) < 1e-6


def draw(plt, rows, trains, file_name, title, value, out_dir):
    speeds = sorted({r["speed"] for r in rows})
    fig = plt.figure(figsize=(7.2, 7.6), dpi=100)
    ax = fig.add_subplot(projection="polar")
    ax.set_theta_zero_location("N")
    ax.set_theta_direction(-1)
    colours = plt.get_cmap("viridis")
    top = 0.0
    for k, speed in enumerate(speeds):
        runs = sorted((r for r in rows if r["speed"] == speed), key=lambda r: r["course"])
        courses = [r["course"] for r in runs]
        values = [value(r) for r in runs]
        if closes_circle(courses):
            courses.append(courses[0] + 360)
            values.append(values[0])
        top = max([top] + values)
        colour = colours(k / max(1, len(speeds) - 1) * 0.9)
        ax.plot([math.radians(c) for c in courses], values, "o-", markersize=3, linewidth=1.6,
                color=colour, label="%g kn" % speed)
    top = top * 1.08 if top > 0 else 1.0
    ax.set_ylim(0, top)
    ax.set_thetagrids(range(0, 360, 30))
    ax.set_rlabel_position(15)
    # The trains: an arrow through the rim the way each train's waves travel.
    greys = ["#b03a2e", "#1f618d", "#7d6608"]
    for k, (name, wavelength, height, bearing) in enumerate(trains):
        theta = math.radians(bearing)
        ax.annotate("", xy=(theta, top * 1.0), xytext=(theta, top * 0.78),
                    arrowprops=dict(arrowstyle="-|>", color=greys[k % 3], linewidth=2.2),
                    annotation_clip=False)
        ax.plot([], [], color=greys[k % 3], linewidth=2.2,
                label="%s λ=%.0f m, h=%.1f m → %.0f°" % (name, wavelength, height, bearing))
    ax.set_title(title + "\nover the course (°, north up) for each ordered speed", pad=22)
    ax.legend(loc="upper left", bbox_to_anchor=(-0.12, -0.06), ncol=2, fontsize=8, frameon=False)
    fig.subplots_adjust(bottom=0.2, top=0.85)
    path = os.path.join(out_dir, file_name + ".png")
    temporary = "%s.%d.tmp" % (path, os.getpid())
    try:
        fig.savefig(temporary, format="png", metadata={"Software": None})
        os.replace(temporary, path)
    except OSError as e:
        try:
            os.remove(temporary)
        except OSError:
            pass
        raise CannotWrite(path, e.strerror or str(e))
    finally:
        plt.close(fig)
    return path


class CannotWrite(Exception):
    """A diagram that could not be written: its path and the reason."""

    def __init__(self, path, reason):
        super().__init__(path, reason)
        self.path = path
        self.reason = reason


def main(argv):
    if argv[1:] in (["--help"], ["-h"]):
        sys.stdout.write(__doc__)
        return 0
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        sys.stderr.write("plot_sweep.py: matplotlib is not available to %s\n" % sys.executable)
        return NO_MATPLOTLIB
    sweep_csv, trains_csv, out_dir = argv[1:]
    try:
        rows = read_sweep(sweep_csv)
    except (OSError, ValueError, StopIteration) as e:
        sys.stderr.write("plot_sweep.py: cannot read %s: %s\n" % (sweep_csv, e))
        return 1
    if not rows:
        sys.stderr.write("plot_sweep.py: %s has no runs\n" % sweep_csv)
        return 1
    trains = read_trains(trains_csv)
    for file_name, title, value in DIAGRAMS:
        try:
            print(draw(plt, rows, trains, file_name, title, value, out_dir))
        except CannotWrite as e:
            sys.stderr.write("plot_sweep.py: cannot write %s: %s\n" % (e.path, e.reason))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

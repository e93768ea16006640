#!/usr/bin/env python3
"""Time series of one Zarnia batch run, from the table of its --csv option.

    plot_run.py RUN_CSV [--out SHEET_PNG] [--each FOLDER]

RUN_CSV is the table `zarnia --batch SECONDS --csv RUN_CSV` writes (one line per sub-step). The
sheet (by default RUN_CSV with .png instead of .csv) shows against the model time, one panel
under the other: the heave with the sea level at the hull's origin, the roll (heel, starboard
down positive), the pitch (trim), the vertical accelerations at the stern, midship and bow in g,
the ship's speed with the ordered speed, and the ordered course with the ship's heading.
--each FOLDER writes the six panels as pictures of their own as well (heave.png, roll.png,
pitch.png, accelerations.png, speed.png, course.png).

Exit code 3 when matplotlib cannot be imported, 2 for wrong arguments, 1 for a table it cannot
read or a picture it cannot write (the file and the reason on the error stream). A picture is
written whole or not at all: into a temporary file beside it, then renamed.
"""
import argparse
import csv
import os
import sys

NO_MATPLOTLIB = 3

COLUMNS = ["time_s", "z_m", "heel_deg", "trim_deg", "yaw_deg", "speed_kn", "ordered_speed_kn",
           "course_deg", "sea_level_m", "stern_acc_g", "midship_acc_g", "bow_acc_g"]


def read_run(path):
    """The table's columns as lists of floats, keyed by the header's names."""
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader)
        missing = [c for c in COLUMNS if c not in header]
        if missing:
            raise ValueError("not a run's table: no column %s" % ", ".join(missing))
        columns = {name: [] for name in header}
        for number, fields in enumerate(reader, start=2):
            if not fields:
                continue
            if len(fields) != len(header):
                raise ValueError("line %d has %d fields, not %d" % (number, len(fields), len(header)))
            for name, value in zip(header, fields):
                columns[name].append(float(value))
    if not columns["time_s"]:
        raise ValueError("no sub-steps")
    return columns


def heading(course, yaw):
    """The ship's heading in compass degrees near the ordered course: the yaw is the heading with
    its sign turned (y points west), taken within half a turn of the course so that the curve
    does not jump at north."""
    return [c + ((-y - c + 180.0) % 360.0 - 180.0) for c, y in zip(course, yaw)]


# The panels: file name, vertical axis label, and the curves (label, values, style).
def panels(run):
    t = run
    return [
        ("heave", "heave, m", [("heave z", t["z_m"], "-"),
                               ("sea level at the origin", t["sea_level_m"], ":")]),
        ("roll", "roll, °", [("heel (starboard down +)", t["heel_deg"], "-")]),
        ("pitch", "pitch, °", [("trim", t["trim_deg"], "-")]),
        ("accelerations", "vertical acceleration, g",
         [("stern", t["stern_acc_g"], "-"), ("midship", t["midship_acc_g"], "-"),
          ("bow", t["bow_acc_g"], "-")]),
        ("speed", "speed, kn", [("speed", t["speed_kn"], "-"),
                                ("ordered", t["ordered_speed_kn"], "--")]),
        ("course", "course, °", [("ordered course", t["course_deg"], "--"),
                                 ("heading", heading(t["course_deg"], t["yaw_deg"]), "-")]),
    ]


class CannotWrite(Exception):
    """A picture that could not be written: its path and the reason."""

    def __init__(self, path, reason):
        super().__init__(path, reason)
        self.path = path
        self.reason = reason


def save(plt, fig, path):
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


def draw_panel(ax, time, label, curves):
    for name, values, style in curves:
        ax.plot(time, values, style, linewidth=1.0, label=name)
    ax.set_ylabel(label)
    ax.grid(True, linewidth=0.4, alpha=0.6)
    if len(curves) > 1:
        ax.legend(loc="upper right", fontsize=7, frameon=False, ncol=len(curves))


def draw_sheet(plt, run, title, path):
    time = run["time_s"]
    rows = panels(run)
    fig, axes = plt.subplots(len(rows), 1, figsize=(10, 2.0 * len(rows)), dpi=100, sharex=True)
    for ax, (_, label, curves) in zip(axes, rows):
        draw_panel(ax, time, label, curves)
    axes[-1].set_xlabel("model time, s")
    fig.suptitle(title)
    fig.tight_layout(rect=(0, 0, 1, 0.97))
    return save(plt, fig, path)


def draw_each(plt, run, title, folder):
    time = run["time_s"]
    written = []
    for file_name, label, curves in panels(run):
        fig, ax = plt.subplots(figsize=(10, 3.2), dpi=100)
        draw_panel(ax, time, label, curves)
        ax.set_xlabel("model time, s")
        ax.set_title(title)
        fig.tight_layout()
        written.append(save(plt, fig, os.path.join(folder, file_name + ".png")))
    return written


def main(argv):
    parser = argparse.ArgumentParser(
        prog="plot_run.py",
        description="Heave, roll, pitch, the vertical accelerations, speed and course of a "
                    "Zarnia batch run against time, from its --csv table.")
    parser.add_argument("run_csv", metavar="RUN_CSV", help="the table of zarnia --batch … --csv")
    parser.add_argument("--out", metavar="SHEET_PNG",
                        help="the sheet of all six panels (default: RUN_CSV with .png)")
    parser.add_argument("--each", metavar="FOLDER",
                        help="also one picture per panel into FOLDER (made when missing)")
    args = parser.parse_args(argv[1:])
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        # The system's Python, where scripts/setup installs matplotlib, when another one (a
        # virtual environment, pyenv) came first on PATH.
        system = "/usr/bin/python3"
        here = os.path.realpath(sys.executable) if sys.executable else ""
        if os.access(system, os.X_OK) and here != os.path.realpath(system):
            os.execv(system, [system, os.path.abspath(__file__)] + argv[1:])
        sys.stderr.write("plot_run.py: matplotlib is not available to %s\n" % sys.executable)
        return NO_MATPLOTLIB
    try:
        run = read_run(args.run_csv)
    except (OSError, ValueError, StopIteration, UnicodeDecodeError) as e:
        sys.stderr.write("plot_run.py: cannot read %s: %s\n" % (args.run_csv, e))
        return 1
    sheet = args.out or os.path.splitext(args.run_csv)[0] + ".png"
    title = "%s: %.0f s of model time" % (os.path.basename(args.run_csv), run["time_s"][-1])
    try:
        print(draw_sheet(plt, run, title, sheet))
        if args.each:
            try:
                os.makedirs(args.each, exist_ok=True)
            except OSError as e:
                raise CannotWrite(args.each, e.strerror or str(e))
            for path in draw_each(plt, run, title, args.each):
                print(path)
    except CannotWrite as e:
        sys.stderr.write("plot_run.py: cannot write %s: %s\n" % (e.path, e.reason))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

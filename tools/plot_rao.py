#!/usr/bin/env python3
"""Response amplitude operators of Zarnia's RAO tool, drawn against the wavelength.

    plot_rao.py [--out DIR] RAO_CSV [RAO_CSV ...]

Each RAO_CSV is a rao.csv written by `zarnia --rao` (lambda_over_L, wavelength_m, speed_kn,
encounter_freq_rad_s, heave_per_amplitude, pitch_per_slope, roll_per_slope, heave_phase_deg,
pitch_phase_deg). heave.png (heave over the wave amplitude) and pitch.png (pitch over the wave
slope) go into DIR (by default the folder of the first table): λ/L along the bottom, one curve per
table, so that runs of the tool with different hydromechanics models, speeds or hulls can be laid
over each other. A curve is named after the folder its table is in (rao/rao.csv: "rao"), or the
file's name when that is not rao.csv.

Exit code 3 when matplotlib cannot be imported, 2 for wrong arguments, 1 for a table it cannot read
or a plot it cannot write (the file and the reason on the error stream). A plot is written whole or
not at all: into a temporary file beside it, then renamed.
"""
import csv
import os
import sys

NO_MATPLOTLIB = 3

COLUMNS = ["lambda_over_L", "wavelength_m", "speed_kn", "encounter_freq_rad_s",
           "heave_per_amplitude", "pitch_per_slope", "roll_per_slope", "heave_phase_deg",
           "pitch_phase_deg"]

# The plots: file name, the column drawn, the axis label, the title.
PLOTS = [
    ("heave", "heave_per_amplitude", "heave / wave amplitude  (m/m)", "Heave RAO, head seas"),
    ("pitch", "pitch_per_slope", "pitch / wave slope kζa  (rad/rad)", "Pitch RAO, head seas"),
]


def read_table(path):
    """The rows of a rao.csv as dictionaries of floats, in the table's order."""
    with open(path, newline="", encoding="utf-8") as f:
        reader = csv.reader(f)
        header = next(reader, None)
        if header != COLUMNS:
            raise ValueError("not a table of the RAO tool (its header is not %s)" % ",".join(COLUMNS))
        rows = []
        for fields in reader:
            if not fields:
                continue
            if len(fields) != len(COLUMNS):
                raise ValueError("a line with %d fields, not %d" % (len(fields), len(COLUMNS)))
            rows.append(dict(zip(COLUMNS, (float(v) for v in fields))))
    return rows


def curve_name(path):
    """The table's folder for rao.csv, else the file's own name without .csv."""
    full = os.path.abspath(path)
    if os.path.basename(full) == "rao.csv":
        return os.path.basename(os.path.dirname(full)) or full
    name = os.path.basename(full)
    return name[:-4] if name.endswith(".csv") else name


def speeds_text(rows):
    """The mean speed of a table's runs, for the legend."""
    if not rows:
        return ""
    mean = sum(r["speed_kn"] for r in rows) / len(rows)
    return ", %.1f kn" % mean


def save_whole(figure, path):
    """Writes the figure under a temporary name beside path, then renames it over path."""
    temporary = "%s.%d.tmp.png" % (path, os.getpid())
    try:
        figure.savefig(temporary, dpi=110)
        os.replace(temporary, path)
    except BaseException:
        try:
            os.unlink(temporary)
        except OSError:
            pass
        raise


def main(argv):
    args = argv[1:]
    out_dir = None
    tables = []
    i = 0
    while i < len(args):
        if args[i] == "--out":
            if i + 1 >= len(args):
                print("plot_rao.py: --out needs a folder", file=sys.stderr)
                return 2
            out_dir = args[i + 1]
            i += 2
        elif args[i] in ("-h", "--help"):
            print(__doc__)
            return 0
        else:
            tables.append(args[i])
            i += 1
    if not tables:
        print("usage: plot_rao.py [--out DIR] RAO_CSV [RAO_CSV ...]", file=sys.stderr)
        return 2
    if out_dir is None:
        out_dir = os.path.dirname(os.path.abspath(tables[0]))

    curves = []
    for path in tables:
        try:
            curves.append((curve_name(path), read_table(path)))
        except (OSError, ValueError, StopIteration) as e:
            print("plot_rao.py: cannot read %s: %s" % (path, e), file=sys.stderr)
            return 1

    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
    except ImportError:
        print("plot_rao.py: matplotlib is not installed (Debian package python3-matplotlib)",
              file=sys.stderr)
        return NO_MATPLOTLIB

    for name, column, label, title in PLOTS:
        figure, axes = plt.subplots(figsize=(7.5, 4.8))
        for curve, rows in curves:
            xs = [r["lambda_over_L"] for r in rows]
            ys = [r[column] for r in rows]
            axes.plot(xs, ys, marker="o", markersize=3.5, linewidth=1.4,
                      label=curve + speeds_text(rows))
        axes.set_xlabel("wavelength / ship length  λ/L")
        axes.set_ylabel(label)
        axes.set_title(title)
        axes.set_ylim(bottom=0)
        axes.grid(True, alpha=0.35)
        axes.legend(fontsize="small")
        figure.tight_layout()
        path = os.path.join(out_dir, name + ".png")
        try:
            save_whole(figure, path)
        except OSError as e:
            print("plot_rao.py: cannot write %s: %s" % (path, e.strerror or e), file=sys.stderr)
            return 1
        finally:
            plt.close(figure)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

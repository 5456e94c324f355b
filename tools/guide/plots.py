"""Draws the user guide's plots from the data that orvik-guide-measurements wrote.

Usage: python3 plots.py DATA_FOLDER PICTURES_FOLDER

Each plot-NAME.png is drawn from NAME.json. The pictures are the same bytes for the same data: fixed sizes,
one style, and no time stamp or version in the PNG.
"""

import json
import pathlib
import sys

import matplotlib

matplotlib.use("Agg")

import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402
from matplotlib.ticker import FixedLocator, FuncFormatter, NullLocator  # noqa: E402

WIDTH = 8.0
DPI = 150
SAMPLE_RATE_NOTE = "measured through the plug-in at 48 kHz"

# Distinct colours for curves without an order (shaper curves, textures, variants).
CATEGORY_COLOURS = ["#0072b2", "#d55e00", "#009e73", "#cc79a7", "#e69f00", "#56b4e9", "#000000"]
INPUT_COLOUR = "#9a9a9a"

STYLE = {
    "font.family": "DejaVu Sans",
    "font.size": 10,
    "axes.titlesize": 10.5,
    "axes.labelsize": 10,
    "axes.grid": True,
    "grid.color": "#d8d8d8",
    "grid.linewidth": 0.6,
    "axes.edgecolor": "#555555",
    "axes.spines.top": False,
    "axes.spines.right": False,
    "legend.fontsize": 9,
    "legend.frameon": True,
    "legend.framealpha": 0.9,
    "legend.edgecolor": "#cccccc",
    "lines.linewidth": 1.8,
    "figure.facecolor": "white",
    "savefig.facecolor": "white",
}


class DataError(Exception):
    pass


def ordered_colours(count):
    """Colours for settings in order, from low to high (dark blue to yellow)."""
    return [plt.get_cmap("viridis")(value) for value in np.linspace(0.0, 0.88, count)]


def load(data_folder, name):
    path = data_folder / f"{name}.json"
    if not path.is_file():
        raise DataError(f"missing {path} (run orvik-guide-measurements first)")
    try:
        data = json.loads(path.read_text(encoding="utf-8"))
        for panel in data["panels"]:
            for curve in panel["curves"]:
                if len(curve["x"]) != len(curve["y"]) or not curve["x"]:
                    raise DataError(f"{path}: curve {curve['label']!r} has no points or unequal arrays")
        return data
    except (ValueError, KeyError, TypeError) as error:
        raise DataError(f"{path}: not the measurement data expected ({error})") from error


def figure(title, settings, height=4.5, **subplot_options):
    """A figure of the guide's width with the bold title and, under it, the settings line in a strip of its own."""
    fig, axes = plt.subplots(figsize=(WIDTH, height), dpi=DPI, layout="constrained", **subplot_options)
    strip = 0.62 / height
    fig.get_layout_engine().set(rect=(0.0, 0.0, 1.0, 1.0 - strip), h_pad=0.06, w_pad=0.06)
    subtitle = f"{settings}; {SAMPLE_RATE_NOTE}" if settings else SAMPLE_RATE_NOTE
    fig.text(0.5, 1.0 - 0.12 / height, title, ha="center", va="top", fontsize=12.5, fontweight="bold")
    fig.text(0.5, 1.0 - 0.38 / height, subtitle, ha="center", va="top", fontsize=9, color="#444444")
    return fig, axes


def save(fig, pictures_folder, name):
    fig.savefig(pictures_folder / f"plot-{name}.png", dpi=DPI, metadata={"Software": None})
    plt.close(fig)


def curves(data, panel=0):
    return data["panels"][panel]["curves"]


def frequency_axis(axis, lowest=20, highest=20000):
    axis.set_xscale("log")
    axis.set_xlim(lowest, highest)
    ticks = [value for value in (20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000) if lowest <= value <= highest]
    axis.xaxis.set_major_locator(FixedLocator(ticks))
    axis.xaxis.set_minor_locator(NullLocator())
    axis.xaxis.set_major_formatter(FuncFormatter(lambda value, _: f"{value / 1000:g}k" if value >= 1000 else f"{value:g}"))
    axis.set_xlabel("Frequency (Hz)")


def plot_punchforge_curves(data):
    fig, axis = figure("PUNCHFORGE: the five SHAPER curves at DRIVE 100", data["settings"])
    axis.plot([-1, 1], [-1, 1], color=INPUT_COLOUR, linewidth=1.0, linestyle="--", label="input unchanged")
    for colour, curve in zip(CATEGORY_COLOURS, curves(data)):
        axis.plot(curve["x"], curve["y"], color=colour, label=curve["label"])
    axis.set_xlim(-1, 1)
    axis.set_ylim(-0.5, 0.5)
    axis.set_xlabel("Input (linear amplitude, full scale = 1)")
    axis.set_ylabel("Output (linear amplitude)")
    axis.legend(loc="center left", bbox_to_anchor=(1.01, 0.5))
    return fig


def plot_blazzer_heat(data):
    fig, (levels, shape) = figure("BLAZZER: the input/output curve at five HEAT settings", data["settings"], ncols=2)
    level_curves, held_curves = curves(data, 0), curves(data, 1)
    colours = ordered_colours(len(level_curves))

    lowest, highest = level_curves[0]["x"][0], level_curves[0]["x"][-1]
    for colour, curve in zip(colours, level_curves):
        levels.plot(curve["x"], curve["y"], color=colour, label=curve["label"])
    levels.set_title(data["panels"][0]["title"])
    levels.set_xlim(lowest, highest)
    levels.set_xlabel("Input level (dBFS, sine peak)")
    levels.set_ylabel("Output level (dBFS, as a sine's RMS)")
    levels.legend(loc="upper left")

    reach = max(abs(value) for value in held_curves[0]["x"])
    for colour, curve in zip(colours, held_curves):
        shape.plot(curve["x"], curve["y"], color=colour, label=curve["label"])
    shape.set_title(data["panels"][1]["title"])
    shape.set_xlim(-reach, reach)
    shape.set_xlabel("Input (linear amplitude, held)")
    shape.set_ylabel("Output (linear amplitude)")
    shape.axhline(0, color="#888888", linewidth=0.6)
    shape.axvline(0, color="#888888", linewidth=0.6)
    return fig


def plot_tonus_response(data):
    fig, axis = figure("TONUS: the master tilt across its range", data["settings"])
    colours = [plt.get_cmap("coolwarm")(value) for value in np.linspace(0.0, 1.0, len(curves(data)))]
    for colour, curve in zip(colours, curves(data)):
        zero = curve["label"].endswith(" 0")
        axis.plot(curve["x"], curve["y"], color="#333333" if zero else colour, label=curve["label"],
                  linewidth=1.4 if zero else 1.8)
    frequency_axis(axis)
    axis.set_ylim(-7.5, 9.5)
    axis.yaxis.set_major_locator(FixedLocator(range(-6, 7, 2)))
    axis.set_ylabel("Gain (dB)")
    axis.legend(loc="upper center", ncol=len(curves(data)))
    return fig


def plot_foggo_decay(data):
    fig, axis = figure("FOGGO: the reverberation's decay at five DECAY settings", data["settings"])
    colours = ordered_colours(len(curves(data)))
    for colour, curve in zip(colours, curves(data)):
        measured = curve["figures"]["reverberation time"]
        axis.plot(curve["x"], curve["y"], color=colour, linewidth=1.4,
                  label=f"{curve['label']}: falls 60 dB in {measured:.2f} s")
    axis.axhline(-60, color="#666666", linewidth=1.0, linestyle="--")
    axis.text(9.9, -59, "-60 dB", ha="right", va="bottom", fontsize=9, color="#444444")
    axis.set_xlim(0, 10)
    axis.set_ylim(-90, 3)
    axis.set_xlabel("Time after an impulse (s)")
    axis.set_ylabel("Level (dB under the loudest 20 ms)")
    axis.legend(loc="upper right")
    return fig


def plot_bitgnaw_reduction(data):
    fig, panels = figure("BITGNAW: bit reduction and rate reduction", data["settings"], ncols=2)
    for axis, panel in zip(panels, data["panels"]):
        for index, curve in enumerate(panel["curves"]):
            if index == 0:
                axis.plot(curve["x"], curve["y"], color=INPUT_COLOUR, linewidth=2.6, label=curve["label"])
            else:
                axis.plot(curve["x"], curve["y"], color=CATEGORY_COLOURS[index - 1], linewidth=1.4,
                          drawstyle="steps-post", label=curve["label"])
        axis.set_title(f"{panel['title']} ({panel['settings']})")
        times = panel["curves"][0]["x"]
        axis.set_xlim(times[0], times[-1] + times[1] - times[0])
        axis.set_ylim(-1.08, 1.08)
        axis.set_xlabel("Time (ms)")
        axis.set_ylabel("Amplitude (linear, full scale = 1)")
        axis.legend(loc="lower left")
    return fig


def plot_noise_spectra(data):
    textures = data["panels"]
    fig, grid = figure("NOISE: the long-term spectrum of each TEXTURE", data["settings"], height=5.8,
                       nrows=2, ncols=5, sharex=True, sharey=True)
    every_level = np.concatenate([curve["y"] for texture in textures for curve in texture["curves"]])
    bottom = 10 * np.floor(np.percentile(every_level, 0.5) / 10) - 5
    top = 10 * np.ceil((every_level.max() + 3) / 10)
    for index, (axis, texture) in enumerate(zip(grid.flat, textures)):
        for colour, width, curve in zip(CATEGORY_COLOURS, (1.8, 1.2), texture["curves"]):
            axis.plot(curve["x"], curve["y"], color=colour, linewidth=width, label=curve["label"])
        axis.set_title(texture["title"], fontweight="bold")
        frequency_axis(axis)
        axis.xaxis.set_major_locator(FixedLocator([100, 1000, 10000]))
        axis.set_xlabel("Frequency (Hz)" if index >= 5 else "")
        axis.set_ylim(bottom, top)
        if index % 5 == 0:
            axis.set_ylabel("Level (dBFS/Hz)")
    grid.flat[0].legend(loc="lower left", fontsize=8)
    return fig


def plot_drifter_wander(data):
    variants = curves(data)
    fig, rows = figure("DRIFTER: the pitch of a steady 1 kHz sine over time", data["settings"], height=5.6,
                       nrows=len(variants), sharex=True, sharey=True)
    reach = max(max(abs(value) for value in curve["y"]) for curve in variants)
    reach = 10 * np.ceil(reach / 10)
    for axis, colour, curve in zip(rows, CATEGORY_COLOURS, variants):
        axis.plot(curve["x"], curve["y"], color=colour, linewidth=1.0)
        axis.axhline(0, color="#888888", linewidth=0.6)
        axis.set_ylim(-reach, reach)
        axis.set_title(curve["label"], loc="left", fontsize=9.5, color=colour, fontweight="bold")
    rows[len(rows) // 2].set_ylabel("Pitch deviation (cents)")
    rows[-1].set_xlabel("Time (s)")
    rows[-1].set_xlim(0, variants[0]["x"][-1])
    return fig


PLOTS = {
    "punchforge-curves": plot_punchforge_curves,
    "blazzer-heat": plot_blazzer_heat,
    "tonus-response": plot_tonus_response,
    "foggo-decay": plot_foggo_decay,
    "bitgnaw-reduction": plot_bitgnaw_reduction,
    "noise-spectra": plot_noise_spectra,
    "drifter-wander": plot_drifter_wander,
}


def main(arguments):
    if len(arguments) != 2:
        print("usage: plots.py DATA_FOLDER PICTURES_FOLDER", file=sys.stderr)
        return 2
    data_folder, pictures_folder = (pathlib.Path(argument) for argument in arguments)
    try:
        everything = {name: load(data_folder, name) for name in PLOTS}
        pictures_folder.mkdir(parents=True, exist_ok=True)
        plt.rcParams.update(STYLE)
        for name, draw in PLOTS.items():
            save(draw(everything[name]), pictures_folder, name)
    except (DataError, OSError) as error:
        print(f"plots.py: {error}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

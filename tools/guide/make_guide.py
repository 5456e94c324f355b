#!/usr/bin/env python3
"""Puts ORVIK's user guide together: one HTML page and its pictures.

    make_guide.py DATA_FOLDER TEXT_FOLDER GUIDE_FOLDER

DATA_FOLDER is what orvik-guide-data and the plots wrote from the built plug-in: parameters.json, presets.json,
version.json and pictures/*.png. TEXT_FOLDER holds the words: modules.tsv, controls.tsv and presets.tsv (one
record per line, fields separated by a tab) and howto.html (the how-to chapter). GUIDE_FOLDER receives index.html
and pictures/, and nothing else: it is emptied first.

Every name, range and default in the control tables comes from the processor; a parameter without words, or words
for a parameter the processor does not have, stop the build with a message that names it.
"""

import html
import json
import shutil
import sys
from pathlib import Path

MODULES = ["DUOVOX", "NOISE", "DRIFTER", "FOGGO", "PUNCHFORGE", "BITGNAW", "BLAZZER", "MASTER"]

MODULE_TITLES = {
    "DUOVOX": "DUOVOX: doubler",
    "NOISE": "NOISE: textures",
    "DRIFTER": "DRIFTER: wow and flutter",
    "FOGGO": "FOGGO: diffuse reverb",
    "PUNCHFORGE": "PUNCHFORGE: drum shaper",
    "BITGNAW": "BITGNAW: bit crusher",
    "BLAZZER": "BLAZZER: saturator",
    "MASTER": "Master section",
}

# The measured plots, by the module they belong to: file name and what the figure shows.
PLOTS = {
    "NOISE": [("plot-noise-spectra.png", "The spectra of the ten textures, measured from the plug-in's output.")],
    "DRIFTER": [("plot-drifter-wander.png", "The pitch of a steady tone through DRIFTER over time.")],
    "FOGGO": [("plot-foggo-decay.png", "How the reverb's tail dies away for several DECAY settings.")],
    "PUNCHFORGE": [("plot-punchforge-curves.png", "The five SHAPER curves: what each makes of the input level.")],
    "BITGNAW": [("plot-bitgnaw-reduction.png", "A slow sine through fewer BITS and a lower RATE.")],
    "BLAZZER": [("plot-blazzer-heat.png", "BLAZZER's input against output level for several HEAT settings.")],
    "MASTER": [("plot-tonus-response.png", "TONUS's frequency response across its range.")],
}

STYLE = """
:root { --ink: #231f1c; --paper: #f6f2ec; --panel: #2b2825; --accent: #c8661c; --line: #d9d0c4; --soft: #6d645b; }
* { box-sizing: border-box; }
body { margin: 0; background: var(--paper); color: var(--ink);
       font: 16px/1.55 "DejaVu Sans", "Segoe UI", Helvetica, Arial, sans-serif; }
header.top { background: var(--panel); color: #f1e9de; padding: 1.6rem 1.25rem 1.3rem; }
main, footer { max-width: 68rem; margin: 0 auto; }
header.top div { max-width: 65.5rem; margin: 0 auto; }
header.top h1 { margin: 0; font-size: 2rem; letter-spacing: 0.3em; font-weight: 600; }
header.top p { margin: 0.35rem 0 0; color: #cdbfae; }
main { padding: 0 1.25rem 2rem; }
nav.contents { border-bottom: 1px solid var(--line); padding: 0.8rem 0; }
nav.contents ol { margin: 0; padding: 0; list-style: none; display: flex; flex-wrap: wrap; gap: 0.3rem 1.2rem; }
a { color: #9a4a0f; }
h2 { font-size: 1.55rem; margin: 2.4rem 0 0.6rem; border-bottom: 2px solid var(--accent); padding-bottom: 0.2rem; }
h3 { font-size: 1.2rem; margin: 1.8rem 0 0.4rem; }
figure { margin: 1rem 0; }
figure img { display: block; max-width: 100%; height: auto; border-radius: 6px; }
figcaption { color: var(--soft); font-size: 0.9rem; margin-top: 0.35rem; }
.module { display: grid; grid-template-columns: minmax(0, 15rem) minmax(0, 1fr); gap: 0 1.6rem; align-items: start; }
.module > h3 { grid-column: 1 / -1; }
.module > figure.area { grid-row: span 2; margin-top: 0.3rem; }
.module > .wide { grid-column: 1 / -1; }
.module > figure.area.broad { grid-column: 1 / -1; grid-row: auto; max-width: 28rem; }
.table-scroll { overflow-x: auto; }
table { border-collapse: collapse; width: 100%; margin: 0.6rem 0 1rem; font-size: 0.95rem; }
th, td { text-align: left; vertical-align: top; padding: 0.4rem 0.6rem; border-bottom: 1px solid var(--line); }
thead th { background: #ece5db; font-size: 0.85rem; text-transform: uppercase; letter-spacing: 0.04em; }
td.range, td.default { white-space: nowrap; }
td.range.choices { white-space: normal; min-width: 9rem; }
code, kbd, pre { font-family: "DejaVu Sans Mono", Consolas, monospace; font-size: 0.9em; }
pre { background: #ece5db; padding: 0.7rem 0.9rem; border-radius: 6px; overflow-x: auto; }
footer { color: var(--soft); font-size: 0.85rem; padding: 1rem 1.25rem 2rem; border-top: 1px solid var(--line); }
@media (max-width: 40rem) {
  body { font-size: 15px; }
  header.top h1 { font-size: 1.5rem; }
  .module { display: block; }
  .module > figure.area { max-width: 13rem; }
  td.range, td.default { white-space: normal; }
  /* On a narrow screen each control is a small card: its name, then range, unit and default, then its words. */
  table.controls thead { display: none; }
  table.controls tr { display: block; border-bottom: 1px solid var(--line); padding: 0.5rem 0; }
  table.controls th, table.controls td { display: block; border: none; padding: 0.1rem 0; }
  table.controls td.range, table.controls td.unit, table.controls td.default { display: inline; padding-right: 0.8rem; }
  table.controls td.unit:empty { display: none; }
  table.controls td[data-label]::before { content: attr(data-label) ": "; color: var(--soft); }
  table.controls td:last-child { margin-top: 0.2rem; }
}
"""


class GuideError(Exception):
    pass


def read_table(path, fields):
    """The records of a tab-separated text file, each with exactly `fields` fields."""
    records = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), start=1):
        if not line.strip():
            continue
        parts = line.split("\t")
        if len(parts) != fields:
            raise GuideError(f"{path.name}:{number}: {len(parts)} fields, expected {fields}")
        records.append([part.strip() for part in parts])
    return records


def keyed(records, path, known, what):
    """The records by their first field; every known key exactly once, and no other."""
    table = {}
    for record in records:
        key = record[0]
        if key in table:
            raise GuideError(f"{path.name}: {what} \"{key}\" is described twice")
        if key not in known:
            raise GuideError(f"{path.name}: the plug-in has no {what} \"{key}\"")
        table[key] = record[1:]
    missing = [key for key in known if key not in table]
    if missing:
        raise GuideError(f"{path.name}: no words for the {what}s " + ", ".join(f"\"{key}\"" for key in missing))
    return table


def number_text(value):
    """A knob's value as the guide prints it: at most two decimals (the knobs move in steps of 0.01), a true
    minus sign."""
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    if text == "-0":
        text = "0"
    return text.replace("-", "\u2212")


def range_and_default(parameter):
    kind = parameter["kind"]
    if kind == "knob":
        return (f"{number_text(parameter['minimum'])} to {number_text(parameter['maximum'])}",
                number_text(parameter["default"]))
    if kind == "switch":
        return "Off, On", "On" if parameter["default"] >= 0.5 else "Off"
    if kind == "choice":
        return ", ".join(parameter["choices"]), parameter["choices"][round(parameter["default"])]
    raise GuideError(f"parameter \"{parameter['id']}\" is of an unknown kind \"{kind}\"")


def slug(text):
    return "".join(c if c.isalnum() else "-" for c in text.lower()).strip("-")


def e(text):
    return html.escape(text, quote=True)


def control_table(parameters, words):
    rows = []
    for parameter in parameters:
        unit, description = words[parameter["id"]]
        shown_range, shown_default = range_and_default(parameter)
        rows.append(
            f'<tr id="control-{slug(parameter["id"])}" data-parameter="{e(parameter["id"])}">'
            f'<th scope="row" class="name">{e(parameter["name"])}</th>'
            f'<td class="{"range choices" if parameter["kind"] == "choice" else "range"}" data-label="Range">'
            f'{e(shown_range)}</td><td class="unit" data-label="Unit">{e(unit)}</td>'
            f'<td class="default" data-label="Default">{e(shown_default)}</td><td>{e(description)}</td></tr>')
    return ('<div class="table-scroll wide"><table class="controls">\n'
            '<thead><tr><th scope="col">Control</th><th scope="col">Range</th><th scope="col">Unit</th>'
            '<th scope="col">Default</th><th scope="col">What it does</th></tr></thead>\n<tbody>\n'
            + "\n".join(rows) + "\n</tbody></table></div>")


def figure(picture, caption, width, height, css_class="", alt=None):
    class_attribute = f' class="{css_class}"' if css_class else ""
    return (f'<figure{class_attribute}><img src="pictures/{picture}" width="{width}" height="{height}" '
            f'alt="{e(alt or caption)}"><figcaption>{e(caption)}</figcaption></figure>')


def png_size(path):
    """Width and height of a PNG, from its header."""
    with open(path, "rb") as stream:
        header = stream.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        raise GuideError(f"{path} is not a PNG picture")
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def picture_figure(pictures, picture, caption, css_class="", alt=None, scale=2):
    """A figure of a picture painted at `scale` times its size on the page, so it is sharp on dense screens."""
    path = pictures / picture
    if not path.is_file():
        raise GuideError(f"the picture {picture} was not made")
    width, height = png_size(path)
    return figure(picture, caption, round(width / scale), round(height / scale), css_class, alt)


def module_section(module, parameters, words, module_words, pictures):
    title = MODULE_TITLES[module]
    parts = [f'<section class="module" id="module-{module.lower()}">', f"<h3>{e(title)}</h3>"]
    parts.append(picture_figure(pictures, f"area-{module.lower()}.png",
                                "Its place on the panel." if module != "MASTER"
                                else "FX AMOUNT, TONUS and OUTPUT, in the footer.",
                                "area broad" if module == "MASTER" else "area", alt=f"The {module} area of the panel"))
    parts.append(f"<p>{e(module_words[module][0])}</p>")
    if module == "MASTER":
        parts.append('<p>The MONO/STEREO switch sits in the header, between the display and the preset bar.</p>')
    parts.append(control_table([p for p in parameters if p["module"] == module], words))
    for picture, caption in PLOTS.get(module, []):
        if (pictures / picture).is_file():
            parts.append(picture_figure(pictures, picture, caption, "wide plot", scale=1))
    parts.append("</section>")
    return "\n".join(parts)


def preset_table(names, words):
    rows = [f'<tr id="preset-{slug(name)}"><th scope="row">{e(name)}</th><td>{e(words[name][0])}</td></tr>'
            for name in names]
    return ('<div class="table-scroll"><table>\n<thead><tr><th scope="col">Preset</th>'
            '<th scope="col">What it is for</th></tr></thead>\n<tbody>\n' + "\n".join(rows) + "\n</tbody></table></div>")


def make_page(data, text, pictures):
    parameters = json.loads((data / "parameters.json").read_text(encoding="utf-8"))
    presets = json.loads((data / "presets.json").read_text(encoding="utf-8"))
    version = json.loads((data / "version.json").read_text(encoding="utf-8"))["version"]

    words = keyed(read_table(text / "controls.tsv", 3), text / "controls.tsv",
                  [p["id"] for p in parameters], "parameter")
    module_words = keyed(read_table(text / "modules.tsv", 2), text / "modules.tsv", MODULES, "module")
    preset_words = keyed(read_table(text / "presets.tsv", 2), text / "presets.tsv", presets, "preset")
    unplaced = [p["id"] for p in parameters if p["module"] not in MODULES]
    if unplaced:
        raise GuideError("parameters of no module: " + ", ".join(unplaced))
    howto = (text / "howto.html").read_text(encoding="utf-8").strip()

    modules = "\n".join(module_section(m, parameters, words, module_words, pictures) for m in MODULES)
    plot_links = "\n".join(f'<li><a href="#module-{module.lower()}">{e(MODULE_TITLES[module])}</a>: {e(caption)}</li>'
                           for module in MODULES for _, caption in PLOTS.get(module, []))

    return f"""<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>ORVIK User Guide</title>
<style>{STYLE}</style>
</head>
<body>
<header class="top"><div>
<h1>ORVIK</h1>
<p>User Guide for KOBU Orvik {e(version)}, the stereo character processor by KOBU Audio</p>
</div></header>
<main>
<nav class="contents" aria-label="Contents"><ol>
<li><a href="#panel">The panel</a></li>
<li><a href="#controls">Modules and controls</a></li>
<li><a href="#plots">About the plots</a></li>
<li><a href="#presets">Factory presets</a></li>
<li><a href="#howto">How to</a></li>
</ol></nav>

<section id="panel">
<h2>The panel</h2>
<p>ORVIK puts a stereo signal through seven modules in a row, left to right as they stand on the panel:
DUOVOX, NOISE, DRIFTER, FOGGO, PUNCHFORGE, BITGNAW and BLAZZER. Each column is one module, with its ON switch,
its big MIX knob, four smaller knobs and, below them, an animated icon or a selector. The master section in the
footer sets how much of the processed sound you hear, its tone and its level.</p>
{picture_figure(pictures, "panel.png", "The panel at its default settings, as the editor paints it.",
                alt="The ORVIK panel: a header with the display, the MONO/STEREO switch and the preset bar; seven "
                    "module columns; a footer with three master knobs and the oscilloscope")}
<h3 id="panel-header">The header</h3>
{picture_figure(pictures, "area-header.png", "The header: display, MONO/STEREO switch and preset bar.",
                alt="The panel's header")}
<ul>
<li><strong>The display</strong> shows the name and value of the knob under the mouse or being moved.</li>
<li><strong>MONO/STEREO</strong> sums the output to mono, to check how the sound translates.</li>
<li><strong>The preset bar</strong> shows the preset's name. The arrows step through the presets, a click on
the name opens the preset menu, and the two icons import and export a preset file (see
<a href="#howto">How to</a>).</li>
</ul>
<h3 id="panel-using">Using the controls</h3>
<ul>
<li>Drag a knob up to turn it up and down to turn it down; hold <kbd>Shift</kbd> while dragging for fine
adjustment. The mouse wheel turns the knob under the mouse, finer with <kbd>Shift</kbd>.</li>
<li>Double-click a knob to set it back to its default.</li>
<li>Click an ON switch or the MONO/STEREO switch to flip it; click the arrows of a selector to step through its
choices.</li>
<li>The display at the top left shows the name and value of the knob under the mouse, or of the one you drag.</li>
<li>Every control is a parameter of the host, so it can be automated; ORVIK smooths every change so that
automation never clicks.</li>
<li>Right-click the panel's background for the zoom, the quality setting and this guide.</li>
</ul>
</section>

<section id="controls">
<h2>Modules and controls</h2>
<p>The modules run in the order they stand on the panel. A module that is off passes the sound on untouched.
Each table lists the module's controls with their range and default as the plug-in itself reports them.</p>
{modules}
</section>

<section id="plots">
<h2>About the plots</h2>
<p>Every plot in this guide was measured when this guide was made: the build runs ORVIK's own processor on test
signals at 48 kHz, with only the module in question switched on, and draws what comes out. They show what the
plug-in does, not what it was meant to do.</p>
<ul>
{plot_links}
</ul>
</section>

<section id="presets">
<h2>Factory presets</h2>
<p>The preset menu starts with "Init Preset", every control at its default, followed by the fifteen factory
presets. Hosts that browse VST3 or LV2 presets list the same ones.</p>
{preset_table(presets, preset_words)}
</section>

<div id="howto">
{howto}
</div>
</main>
<footer>KOBU Orvik {e(version)}. This guide was made by the build from the plug-in itself: its pictures are
painted by the editor's own code and its plots measured through the processor.</footer>
</body>
</html>
"""


def main(arguments):
    if len(arguments) != 3:
        print("usage: make_guide.py DATA_FOLDER TEXT_FOLDER GUIDE_FOLDER", file=sys.stderr)
        return 2
    data, text, guide = (Path(argument) for argument in arguments)
    pictures = data / "pictures"
    try:
        page = make_page(data, text, pictures)
    except (GuideError, OSError, KeyError, ValueError) as error:
        print(f"make_guide: {error}", file=sys.stderr)
        return 1

    if guide.exists():
        shutil.rmtree(guide)
    (guide / "pictures").mkdir(parents=True)
    for picture in sorted(pictures.glob("*.png")):
        shutil.copyfile(picture, guide / "pictures" / picture.name)
    (guide / "index.html").write_text(page, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

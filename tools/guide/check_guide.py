#!/usr/bin/env python3
"""Checks that everything the user guide names is there:

    check_guide.py GUIDE_FOLDER/index.html

every picture it shows is a PNG file inside the guide's folder, every link inside the page or the folder resolves
(a file that exists, an id the target page holds), no id is given twice, and the page names nothing outside its own
folder that a reader would need (links to other sites are reported, as the guide must work offline). Prints every
fault and exits 1 when there is one.
"""

import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit


class PageReader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = []
        self.references = []  # (tag, attribute, value, line)

    def handle_starttag(self, tag, attributes):
        for name, value in attributes:
            if name == "id" and value is not None:
                self.ids.append(value)
            if (tag, name) in (("img", "src"), ("a", "href"), ("link", "href"), ("script", "src"), ("source", "src")):
                self.references.append((tag, name, value or "", self.getpos()[0]))

    handle_startendtag = handle_starttag


def read_page(path):
    reader = PageReader()
    reader.feed(path.read_text(encoding="utf-8"))
    reader.close()
    return reader


def faults_of(page_path):
    faults = []
    page = read_page(page_path)
    folder = page_path.parent.resolve()
    pages = {page_path.resolve(): page}

    seen = set()
    for identifier in page.ids:
        if identifier in seen:
            faults.append(f"the id \"{identifier}\" is given twice")
        seen.add(identifier)

    for tag, attribute, value, line in page.references:
        where = f"line {line}: <{tag} {attribute}=\"{value}\">"
        parts = urlsplit(value)
        if parts.scheme or parts.netloc:
            faults.append(f"{where} leaves the guide's folder; the guide must be complete offline")
            continue
        if not parts.path and not parts.fragment:
            faults.append(f"{where} names nothing")
            continue

        target = (page_path.parent / unquote(parts.path)).resolve() if parts.path else page_path.resolve()
        if folder not in target.parents and target != folder:
            faults.append(f"{where} points outside the guide's folder")
            continue
        if not target.is_file():
            faults.append(f"{where}: no file {target.relative_to(folder) if folder in target.parents else target}")
            continue
        if tag == "img" and target.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            faults.append(f"{where}: not a PNG picture")
        if parts.fragment:
            if target.suffix != ".html":
                faults.append(f"{where}: a fragment of a file that is no page")
                continue
            if target not in pages:
                pages[target] = read_page(target)
            if unquote(parts.fragment) not in pages[target].ids:
                faults.append(f"{where}: the page holds no id \"{parts.fragment}\"")
    return faults


def main(arguments):
    if len(arguments) != 1:
        print("usage: check_guide.py GUIDE_FOLDER/index.html", file=sys.stderr)
        return 2
    page_path = Path(arguments[0])
    if not page_path.is_file():
        print(f"check_guide: no guide at {page_path}", file=sys.stderr)
        return 1
    faults = faults_of(page_path)
    for fault in faults:
        print(f"{page_path}: {fault}", file=sys.stderr)
    if not faults:
        print(f"{page_path}: every picture and link resolves")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

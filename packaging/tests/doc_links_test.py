#!/usr/bin/env python3
"""Every relative link of the README and doc/ leads to a file of the tree, and every
#anchor to a heading of that file (GitHub's way of naming headings).
    doc_links_test.py <source dir>"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
pages = [root / "README.md", *sorted((root / "doc").glob("*.md"))]
link = re.compile(r"\]\(([^)\s]+)\)")


def anchors(page):
    found = set()
    in_code = False
    for line in page.read_text(encoding="utf-8").splitlines():
        if line.startswith("```"):
            in_code = not in_code
        elif not in_code and line.startswith("#"):
            title = line.lstrip("#").strip().lower()
            title = re.sub(r"[^\w\- ]", "", title)
            found.add(title.replace(" ", "-"))
    return found


faults = []
for page in pages:
    for target in link.findall(page.read_text(encoding="utf-8")):
        if re.match(r"[a-z]+:", target):
            continue
        name, _, anchor = target.partition("#")
        path = (page.parent / name).resolve() if name else page
        if not path.is_file():
            faults.append(f"{page.relative_to(root)}: no file {target}")
        elif anchor and path.suffix == ".md" and anchor not in anchors(path):
            faults.append(f"{page.relative_to(root)}: no heading for {target}")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)

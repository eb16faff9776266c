#!/usr/bin/env python3
"""Checks varnok_asyncify_only.txt against varnok's sources.

The page's Stop unwinds from interrupt_requested (where the browser gets its turn) up to main,
and Asyncify instruments only the functions the list names: one on that path that an optimised
build does not inline, and that the list misses, leaves Stop hanging. So every function that
main reaches and that reaches interrupt_requested must match a pattern of the list, and every
pattern must still match such a function (a renamed one would match nothing).

The calls are read from the text: a function is defined where a line at column 0 opens it and
ends at the next line that is a '}' at column 0; a call is a name and an opening parenthesis
in its body. A pass way's `make` is called through its pointer, so a call of `make` counts as a
call of each function a pass_way is made with.

    check_asyncify_only.py LIST SOURCE_DIR
Exits 1, naming what is missing, when the list and the code disagree.
"""
import fnmatch
import os
import re
import sys

ROOT, TARGET = "main", "interrupt_requested"
# Patterns for functions the build makes itself, not in the sources.
GENERATED = ("dynCall_*", "legalstub$dynCall_*")
KEYWORDS = {"if", "for", "while", "switch", "return", "sizeof", "catch", "alignof", "decltype",
            "static_cast", "reinterpret_cast", "const_cast", "noexcept"}


def functions(path):
    """(name, body) of each function defined at column 0 of the file."""
    lines = open(path, encoding="utf-8").read().split("\n")
    start = None
    for i, line in enumerate(lines):
        if line and line[0] not in " \t}/#" and not line.startswith(("namespace", "template")):
            start = i
        elif line.startswith("}") and not line.startswith(("};", "}  //")) and start is not None:
            head = " ".join(l.strip() for l in lines[start:i + 1])
            m = re.match(r"[^(=]*?([A-Za-z_]\w*)\s*\(", head)
            if m:
                yield m.group(1), "\n".join(lines[start + 1:i])
            start = None


def call_graph(source_dir):
    calls = {}
    ways = set()
    for folder, _, names in os.walk(source_dir):
        for name in names:
            if not name.endswith((".cpp", ".h")) or name.endswith("_test.cpp"):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding="utf-8").read()
            ways.update(re.findall(r"pass_way\s+\w+\{[^}]*?,\s*(\w+)\s*\}", text))
            for function, body in functions(path):
                called = set(re.findall(r"\b([A-Za-z_]\w*)\s*\(", body)) - KEYWORDS
                calls.setdefault(function, set()).update(called)
    calls.setdefault("make", set()).update(ways)
    return calls


def reach(graph, start):
    seen, todo = {start}, [start]
    while todo:
        for nxt in graph.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: check_asyncify_only.py LIST SOURCE_DIR")
    patterns = [p.strip() for p in open(sys.argv[1], encoding="utf-8") if p.strip()]
    calls = call_graph(sys.argv[2])
    callers = {}
    for function, called in calls.items():
        for c in called:
            callers.setdefault(c, set()).add(function)
    on_path = (reach(calls, ROOT) & reach(callers, TARGET)) - {"make"}
    if TARGET not in on_path:
        sys.exit(f"check_asyncify_only: {ROOT} no longer reaches {TARGET} in {sys.argv[2]}")
    faults = [f"{f} is on the path from {ROOT} to {TARGET} but matches no pattern of the list"
              for f in sorted(on_path) if not any(fnmatch.fnmatchcase(f, p) for p in patterns)]
    faults += [f"pattern {p} matches no function on the path from {ROOT} to {TARGET}"
               for p in patterns
               if p not in GENERATED and not any(fnmatch.fnmatchcase(f, p) for f in on_path)]
    for fault in faults:
        print(f"{sys.argv[1]}: {fault}", file=sys.stderr)
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()

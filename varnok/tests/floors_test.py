#!/usr/bin/env python3
"""Checks varnok's floors: every #include between its folders runs one way (program ->
training -> output -> model and threads -> kernels -> io), no two modules include each other
round a cycle, and no function of the program's own code is longer than 80 lines.

A module is a .h with its .cpp; tests, test helpers, the benchmark and the fuzz targets stand
above every floor and are not checked.
    floors_test.py <varnok source directory>
"""
import os
import re
import sys

FLOORS = {"io": 0, "kernels": 1, "model": 2, "threads": 2, "output": 3, "training": 4,
          "program": 5}
LONGEST = 80


def is_checked(path):
    name = os.path.basename(path)
    return (name.endswith((".h", ".cpp")) and not name.endswith("_test.cpp")
            and "test_support" not in name and "fixture" not in name)


def modules(root):
    found = {}
    for folder in FLOORS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for f in files:
                path = os.path.join(dirpath, f)
                if is_checked(path):
                    module = os.path.relpath(path, root).rsplit(".", 1)[0]
                    found.setdefault(module, []).append(path)
    return found


def includes(found):
    graph = {m: set() for m in found}
    for module, paths in found.items():
        for path in paths:
            with open(path, encoding="utf-8") as f:
                for target in re.findall(r'#include "([^"]+)"', f.read()):
                    target = target.rsplit(".", 1)[0]
                    if target in found and target != module:
                        graph[module].add(target)
    return graph


def cycles(graph):
    state, stack, seen = {}, [], []

    def visit(u):
        state[u] = "open"
        stack.append(u)
        for v in sorted(graph[u]):
            if state.get(v) == "open":
                seen.append(stack[stack.index(v):] + [v])
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = "done"

    for m in sorted(graph):
        if m not in state:
            visit(m)
    return seen


def floor_of(module):
    return FLOORS[module.split("/")[0]]


def long_functions(found):
    """Functions whose body runs from a line ending in '{' at the margin to the next '}' there
    (the code's format puts both at the margin, namespaces unindented)."""
    long = []
    for paths in found.values():
        for path in paths:
            if not path.endswith(".cpp"):
                continue
            with open(path, encoding="utf-8") as f:
                lines = f.read().split("\n")
            i = 0
            while i < len(lines):
                line = lines[i]
                head = " ".join(lines[max(0, i - 3):i + 1])
                if (line and not line[0].isspace() and line.rstrip().endswith("{")
                        and "(" in head
                        and not line.startswith(("namespace", "struct", "class", "enum",
                                                 "extern", "union"))):
                    end = i + 1
                    while end < len(lines) and not lines[end].startswith("}"):
                        end += 1
                    if end - i - 1 > LONGEST:
                        long.append(f"{path}:{i + 1}: {end - i - 1} lines")
                    i = end
                i += 1
    return long


def main():
    root = sys.argv[1]
    found = modules(root)
    graph = includes(found)
    faults = []
    if len(found) < 10:
        faults.append(f"only {len(found)} modules found under {root}")
    for cycle in cycles(graph):
        faults.append("include cycle: " + " -> ".join(cycle))
    for module in sorted(graph):
        for target in sorted(graph[module]):
            if floor_of(target) > floor_of(module):
                faults.append(f"{module} includes {target}, a floor above it")
    faults += [f"longer than {LONGEST} lines: {f}" for f in long_functions(found)]
    for fault in faults:
        print(fault)
    print(f"{len(found)} modules, {sum(len(t) for t in graph.values())} includes between them")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Include loops inside source folders.

    check_include_loops.py [--graph] FOLDER...

A module is a header and its source (music/Tempo.h and music/Tempo.cpp): it
depends on every module of the same folder whose header one of its files
includes. A loop (the effects include the sequencer's header while the
sequencer includes the effects') makes two modules one in all but name.
Prints every loop found and exits with 1; 0 when there is none. --graph
also prints each module's dependencies.
"""

import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def module_graph(root, folder):
    graph = {}
    for path in sorted((root / folder).glob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        module = path.stem
        depends = graph.setdefault(module, set())
        for included in INCLUDE.findall(path.read_text()):
            parts = pathlib.PurePosixPath(included).parts
            if len(parts) == 2 and parts[0] == folder:
                other = pathlib.PurePosixPath(parts[1]).stem
                if other != module:
                    depends.add(other)
    return graph


def loops(graph):
    """Every strongly connected set of more than one module (Tarjan)."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    found = []

    def visit(module):
        index[module] = low[module] = len(index)
        stack.append(module)
        on_stack.add(module)
        for other in sorted(graph.get(module, ())):
            if other not in index:
                visit(other)
                low[module] = min(low[module], low[other])
            elif other in on_stack:
                low[module] = min(low[module], index[other])
        if low[module] == index[module]:
            members = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                members.append(other)
                if other == module:
                    break
            if len(members) > 1:
                found.append(sorted(members))

    for module in sorted(graph):
        if module not in index:
            visit(module)
    return found


def main(arguments):
    show_graph = "--graph" in arguments
    folders = [a for a in arguments if a != "--graph"]
    if not folders:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = pathlib.Path(__file__).resolve().parent.parent
    status = 0
    for folder in folders:
        if not (root / folder).is_dir():
            print(f"{folder}: no such folder under {root}", file=sys.stderr)
            return 2
        graph = module_graph(root, folder)
        if show_graph:
            for module in sorted(graph):
                print(f"{folder}/{module} -> {', '.join(sorted(graph[module])) or '(nothing)'}")
        for members in loops(graph):
            print(f"{folder}: include loop between {', '.join(members)}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""unreached_functions.py GCOVR_JSON OUTPUT: from gcovr's JSON report, lists by folder of src the functions that no
test entered, each as `file:line name`, after a count per folder of the functions in all and those unreached.

A function is a place in the source, its file and line: an inline function compiled into many objects, and every
instance of a template, count once, reached when any of them ran. Its name is shown without template arguments,
return type or parameters. Only what was compiled counts: a template that nothing instantiates, or an inline
function that nothing calls, is in no object and so in no list."""
import json
import subprocess
import sys
from collections import defaultdict

# The folders of src in the order of its layers; a folder not named here still gets its own section, at the end.
FOLDERS = ["core", "reactive", "platform/engine", "platform/lockstep", "platform/relay", "platform/net",
           "platform/phone", "toolkit", "sim", "records", "progression", "game", "online", "menus", "flow", "server",
           "apps"]


def folder_of(path):
    parts = path.split("/")
    if len(parts) < 3 or parts[0] != "src":
        return None
    return "/".join(parts[1:3]) if parts[1] == "platform" and len(parts) > 3 else parts[1]


def demangled(names):
    """gcov leaves the longest names mangled; c++filt reads most of them."""
    mangled = sorted({n for n in names if n.startswith("_Z")})
    if not mangled:
        return {}
    try:
        out = subprocess.run(["c++filt"], input="\n".join(mangled), capture_output=True, text=True, check=True)
    except (OSError, subprocess.CalledProcessError):
        return {}
    return dict(zip(mangled, out.stdout.splitlines()))


def without_templates(name):
    """Drops every <...> group, except the angle brackets of an operator's own name."""
    out, depth, i = [], 0, 0
    while i < len(name):
        for op in ("operator<=>", "operator<<=", "operator<<", "operator<=", "operator<", "operator->*",
                   "operator->", "operator>>=", "operator>>", "operator>=", "operator>"):
            if name.startswith(op, i):
                if depth == 0:
                    out.append(op)
                i += len(op)
                break
        else:
            c = name[i]
            if c == "<":
                depth += 1
            elif c == ">" and depth > 0:
                depth -= 1
            elif depth == 0:
                out.append(c)
            i += 1
    return "".join(out)


def short_name(name):
    """The qualified name alone: no return type and no parameters (a lambda keeps its place, `{lambda#1}`)."""
    name = without_templates(name).replace("[abi:cxx11]", "")
    # The parameters are the last top-level parentheses, after which only qualifiers may follow.
    depth, start = 0, None
    for i in range(len(name) - 1, -1, -1):
        if name[i] == ")":
            depth += 1
        elif name[i] == "(":
            depth -= 1
            if depth == 0:
                start = i
                break
    head = name[:start] if start is not None else name
    # The return type, if any, ends at the last space outside brackets and parentheses.
    depth = 0
    for i in range(len(head) - 1, -1, -1):
        c = head[i]
        if c in ")}":
            depth += 1
        elif c in "({":
            depth -= 1
        elif c == " " and depth == 0 and not head[:i].endswith("operator"):
            return head[i + 1:]
    return head


def main(report, output):
    with open(report, encoding="utf-8") as stream:
        data = json.load(stream)
    names = demangled(f["name"] for entry in data["files"] for f in entry.get("functions", []))
    # (file, line) -> [times entered, the shortest name of an instance]
    functions = {}
    # file -> the lines that ran
    ran = defaultdict(set)
    for entry in data["files"]:
        path = entry["file"]
        if folder_of(path) is None:
            continue
        ran[path].update(line["line_number"] for line in entry.get("lines", []) if line["count"] > 0)
        for function in entry.get("functions", []):
            name = short_name(names.get(function["name"], function["name"]))
            key = (path, function["lineno"])
            count, known = functions.get(key, (0, name))
            functions[key] = (count + function["execution_count"], min(known, name, key=len))

    # An inlined call leaves no count on the function, only on its lines (the layers built with -O2 inline even in
    # this build): a function whose lines ran, from its first up to where the next function of its file begins, was
    # reached. A lambda is not judged by its lines, which it shares with the code around it: one that was inlined
    # shows as unreached.
    starts = defaultdict(list)
    for path, line in functions:
        starts[path].append(line)
    for path, lines in starts.items():
        lines.sort()
        for line, end in zip(lines, lines[1:] + [None]):
            count, name = functions[(path, line)]
            if count == 0 and "{lambda" not in name and any(line <= n and (end is None or n < end) for n in ran[path]):
                functions[(path, line)] = (1, name)

    in_all = defaultdict(int)
    unreached = defaultdict(list)
    for (path, line), (count, name) in functions.items():
        folder = folder_of(path)
        in_all[folder] += 1
        if count == 0:
            unreached[folder].append((path, line, name))

    folders = [f for f in FOLDERS if f in in_all] + sorted(set(in_all) - set(FOLDERS))
    width = max([len("folder")] + [len(f) for f in folders])
    with open(output, "w", encoding="utf-8") as out:
        out.write(f"{'folder':<{width}}  functions  unreached\n")
        for folder in folders:
            out.write(f"{folder:<{width}}  {in_all[folder]:9d}  {len(unreached[folder]):9d}\n")
        total = sum(in_all.values())
        out.write(f"{'all':<{width}}  {total:9d}  {sum(len(u) for u in unreached.values()):9d}\n")
        for folder in folders:
            out.write(f"\n## {folder}: {len(unreached[folder])} of {in_all[folder]} functions unreached\n")
            for path, line, name in sorted(unreached[folder]):
                out.write(f"{path}:{line} {name}\n")


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])

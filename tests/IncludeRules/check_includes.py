#!/usr/bin/env python3
"""Checks every #include "X/..." of the tree against include-rules.txt.

Usage: check_includes.py <repository root> [<rules file>]
Prints each include a rule does not allow and exits 1; exits 0 when all pass.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def read_rules(path):
    rules = []  # (sources, allowed, line number)
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if ":" not in line:
                raise SystemExit(f"{path}:{number}: expected '<sources>: <allowed>'")
            left, right = line.split(":", 1)
            rules.append((left.split(), right.split(), number))
    return rules


def stem_and_folder(path):
    folder = os.path.dirname(path)
    stem = os.path.splitext(path)[0]
    return stem, folder


def matches(entry, path):
    """How specifically entry names path: 3 its file, 2 its folder, 1 a "/**" above it (plus depth), 0 not."""
    stem, folder = stem_and_folder(path)
    if entry.endswith("/**"):
        base = entry[:-3]
        if folder == base or folder.startswith(base + "/"):
            return 1 + base.count("/") / 100.0
        return 0
    if stem == entry:
        return 3
    if folder == entry:
        return 2
    return 0


def rule_for(rules, path):
    best, best_score = None, 0
    for sources, allowed, number in rules:
        for entry in sources:
            score = matches(entry, path)
            if score > best_score:
                best, best_score = (allowed, number), score
    return best


def top_folders(rules):
    tops = set()
    for sources, allowed, _ in rules:
        for entry in sources + allowed:
            if entry != "*":
                tops.add(entry.split("/", 1)[0])
    return tops


def source_files(root):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        # Build trees and hidden folders are not sources.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel == "." and d.startswith("build")))
        for name in sorted(files):
            if name.endswith(SOURCE_ENDINGS):
                path = os.path.normpath(os.path.join(rel, name))
                yield path.replace(os.sep, "/")


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    rules_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "include-rules.txt")
    rules = read_rules(rules_path)
    tops = top_folders(rules)
    failures = []
    checked = 0
    for path in source_files(root):
        if path.split("/", 1)[0] not in tops:
            continue
        rule = rule_for(rules, path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m or "/" not in m.group(1):
                    continue
                included = m.group(1)
                if included.split("/", 1)[0] not in tops:
                    continue
                checked += 1
                if rule is None:
                    failures.append(f"{path}:{number}: no rule in the table for this file's folder")
                    continue
                allowed, rule_line = rule
                if "*" in allowed or any(matches(entry, included) for entry in allowed):
                    continue
                failures.append(f'{path}:{number}: includes "{included}", which rule line {rule_line} does not allow')
    for failure in failures:
        print(failure)
    print(f"{checked - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

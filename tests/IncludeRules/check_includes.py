#!/usr/bin/env python3
"""Checks every #include "X/..." of the tree against include-rules.txt, and
that every source folder belongs to exactly one target.

Usage: check_includes.py <repository root> [<rules file>]
Prints each include a rule does not allow and each folder owned by no target,
by more than one, or by a target other than the one that builds it, and exits
1; exits 0 when all pass.
"""
import os
import re
import sys

SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".mm")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LIBRARY_CALL = re.compile(r"quarvel_library\s*\(([^)]*)\)", re.S)
LIBRARY_KEYWORDS = {"QT", "DIRS", "FILES", "EXCLUDE", "LINK", "PRIVATE_LINK"}


class Rule:
    def __init__(self, target, sources, allowed, line):
        self.target, self.sources, self.allowed, self.line = target, sources, allowed, line


def read_rules(path):
    rules = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if "=" not in line or ":" not in line:
                raise SystemExit(f"{path}:{number}: expected '<target> = <sources>: <allowed>'")
            target, rest = line.split("=", 1)
            left, right = rest.split(":", 1)
            rules.append(Rule(target.strip(), left.split(), right.split(), number))
    return rules


def matches(entry, folder):
    """How specifically entry names a folder: 2 the folder itself, 1 a "/**" above it (plus depth), 0 not."""
    if entry.endswith("/**"):
        base = entry[:-3]
        if folder == base or folder.startswith(base + "/"):
            return 1 + base.count("/") / 100.0
        return 0
    return 2 if folder == entry else 0


def rule_for(rules, folder):
    best, best_score = None, 0
    for rule in rules:
        for entry in rule.sources:
            score = matches(entry, folder)
            if score > best_score:
                best, best_score = rule, score
    return best


def top_folders(rules):
    tops = set()
    for rule in rules:
        for entry in rule.sources + rule.allowed:
            if entry != "*":
                tops.add(entry.split("/", 1)[0])
    return tops


def walk(root, keep):
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        # Build trees and hidden folders are not sources.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and not (rel == "." and d.startswith("build")))
        for name in sorted(files):
            if keep(name):
                path = os.path.normpath(os.path.join(rel, name))
                yield path.replace(os.sep, "/")


def source_files(root):
    return walk(root, lambda name: name.endswith(SOURCE_ENDINGS))


def library_folders(root):
    """{target: (folders of its DIRS, other file-picking keywords it uses)} from every quarvel_library call."""
    libraries = {}
    for path in walk(root, lambda name: name == "CMakeLists.txt"):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = "\n".join(line.split("#", 1)[0] for line in f)
        for call in LIBRARY_CALL.finditer(text):
            words = call.group(1).split()
            if not words or words[0].startswith("<"):
                continue
            dirs, picks, keyword = [], [], None
            for word in words[1:]:
                if word in LIBRARY_KEYWORDS:
                    keyword = word
                    if word in ("FILES", "EXCLUDE"):
                        picks.append(word)
                elif keyword == "DIRS":
                    dirs.append(word)
            libraries[words[0]] = (dirs, picks)
    return libraries


def check_ownership(root, rules):
    """Every folder holding sources belongs to exactly one rule line, and a library's line to what it builds."""
    failures = []
    tops = {entry.split("/", 1)[0] for rule in rules for entry in rule.sources}
    folders = sorted({os.path.dirname(p) for p in source_files(root) if p.split("/", 1)[0] in tops})
    owned = {}
    for folder in folders:
        owners = [rule for rule in rules if any(matches(entry, folder) for entry in rule.sources)]
        if not owners:
            failures.append(f"{folder}: no target in the table owns this folder")
        elif len({rule.target for rule in owners}) > 1:
            names = ", ".join(sorted({rule.target for rule in owners}))
            failures.append(f"{folder}: owned by more than one target ({names})")
        else:
            owned.setdefault(owners[0].target, set()).add(folder)
    libraries = library_folders(root)
    table_targets = {rule.target for rule in rules}
    for target, (dirs, picks) in sorted(libraries.items()):
        for pick in picks:
            failures.append(f"{target}: {pick} picks single files; a library builds whole folders")
        if target not in table_targets:
            failures.append(f"{target}: has no line in the table")
            continue
        built, listed = set(dirs), owned.get(target, set())
        for folder in sorted(built - listed):
            others = [t for t, f in owned.items() if folder in f]
            where = f"the table gives it to {others[0]}" if others else "the table does not give it this target"
            failures.append(f"{target}: builds {folder}, but {where}")
        for folder in sorted(listed - built):
            failures.append(f"{target}: the table gives it {folder}, which its quarvel_library call does not build")
    return failures


def check_includes(root, rules):
    failures, checked = [], 0
    tops = top_folders(rules)
    for path in source_files(root):
        if path.split("/", 1)[0] not in tops:
            continue
        rule = rule_for(rules, os.path.dirname(path))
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
                folder = os.path.dirname(included)
                if "*" in rule.allowed or any(matches(entry, folder) for entry in rule.allowed):
                    continue
                failures.append(f'{path}:{number}: includes "{included}", which rule line {rule.line} does not allow')
    return failures, checked


def main():
    if len(sys.argv) < 2:
        raise SystemExit(__doc__)
    root = sys.argv[1]
    rules_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "include-rules.txt")
    rules = read_rules(rules_path)
    failures, checked = check_includes(root, rules)
    ownership = check_ownership(root, rules)
    for failure in failures + ownership:
        print(failure)
    print(f"{checked - len(failures)} includes passed, {len(failures)} failed; {len(ownership)} ownership faults")
    return 1 if failures or ownership else 0


if __name__ == "__main__":
    sys.exit(main())

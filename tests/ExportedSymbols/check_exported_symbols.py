#!/usr/bin/env python3
"""Fails when two of our shared libraries export the same strong symbol.

Usage: check_exported_symbols.py <library>...
The dynamic linker binds every call to a name to the first library that
exports it, so a second definition of a name in another library (a class or
function of the same name in two folders) is silently replaced at run time,
even when the two take different arguments: a static member and a member
function of the same name and parameters mangle alike.
"""
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

# Strong definitions: text, initialised and zeroed data, read-only data.
# Weak and unique symbols (inline functions, templates, vtables) may be
# defined in many libraries and are merged by the loader on purpose.
STRONG = {"T", "D", "B", "R"}
# The linker's own markers, present in every library.
LINKER_MARKERS = {"_edata", "_end", "__bss_start", "_init", "_fini"}


def exported(library):
    out = subprocess.run(["nm", "-D", "--defined-only", library], check=True, capture_output=True,
                         text=True).stdout
    names = set()
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in STRONG and parts[2] not in LINKER_MARKERS:
            names.add(parts[2])
    return names


def main(libraries):
    if not libraries:
        raise SystemExit("usage: check_exported_symbols.py <library>...")
    owners = {}
    with ThreadPoolExecutor() as pool:
        for library, names in zip(libraries, pool.map(exported, libraries)):
            for name in names:
                owners.setdefault(name, []).append(library)
    clashes = {name: libs for name, libs in owners.items() if len(libs) > 1}
    for name in sorted(clashes):
        demangled = subprocess.run(["c++filt", name], capture_output=True, text=True).stdout.strip() or name
        print(f"{demangled} ({name}) is exported by " + ", ".join(clashes[name]))
    print(f"{len(owners)} symbols in {len(libraries)} libraries, {len(clashes)} exported twice")
    return 1 if clashes else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

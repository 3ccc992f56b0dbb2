#!/usr/bin/env python3
"""Table tests of check_includes.py on small trees made for each case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_includes  # noqa: E402

RULES = """
QuarvelCore = Core: Core
QuarvelViewport = Viewport/**: Core Viewport/**
QuarvelCommands = Commands: Core Viewport/** Commands
QuarvelQt = UI/**: Core Viewport/** Commands UI/**
"""

CMAKE = """
quarvel_library(QuarvelCore DIRS Core LINK x)
quarvel_library(QuarvelViewport DIRS Viewport LINK QuarvelCore)
quarvel_library(QuarvelCommands
  DIRS Commands # the commands
  LINK QuarvelViewport)
quarvel_library(QuarvelQt QT DIRS UI UI/Palettes LINK QuarvelCommands)
"""

BASE_TREE = {
    "Core/Layer.h": "",
    "Viewport/Draw.cpp": '#include "Core/Layer.h"\n',
    "Commands/Paint.cpp": '#include "Viewport/Draw.h"\n',
    "UI/Window.cpp": '#include "Commands/Paint.h"\n',
    "UI/Palettes/Layers.cpp": '#include "UI/Window.h"\n',
}

# (what the case shows, files added to or replacing the base tree, CMake text or None, expected fault texts)
CASES = [
    ("the tree as built passes", {}, None, []),
    ("a commands folder including the interface fails",
     {"Commands/Paint.cpp": '#include "UI/Window.h"\n'}, None, ['includes "UI/Window.h"']),
    ("the model including the viewport fails",
     {"Core/Layer.cpp": '#include "Viewport/Draw.h"\n'}, None, ['includes "Viewport/Draw.h"']),
    ("a sub-folder of a library named without /** is owned by no one",
     {"Core/Extra/Thing.cpp": ""}, None, ["Core/Extra: no target in the table owns this folder"]),
    ("a folder that a library does not build is reported",
     {"Viewport/Stage/Pass.cpp": ""}, None,
     ["QuarvelViewport: the table gives it Viewport/Stage, which its quarvel_library call does not build"]),
    ("a library building another line's folder is reported",
     {}, CMAKE.replace("DIRS Commands #", "DIRS Commands UI/Palettes #"),
     ["QuarvelCommands: builds UI/Palettes, but the table gives it to QuarvelQt"]),
    ("single files picked out of a folder are reported",
     {}, CMAKE.replace("LINK QuarvelCommands", "EXCLUDE UI/Window.cpp LINK QuarvelCommands"),
     ["QuarvelQt: EXCLUDE picks single files"]),
    ("a library without a line is reported",
     {"Extra/Thing.cpp": ""}, CMAKE + "quarvel_library(QuarvelExtra DIRS Extra)\n",
     ["QuarvelExtra: has no line in the table"]),
]


def run_case(files, cmake, rules_text=RULES):
    with tempfile.TemporaryDirectory() as root:
        tree = dict(BASE_TREE)
        tree.update(files)
        tree["CMakeLists.txt"] = cmake if cmake is not None else CMAKE
        for path, text in tree.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        rules_path = os.path.join(root, "rules.txt")
        with open(rules_path, "w", encoding="utf-8") as f:
            f.write(rules_text)
        rules = check_includes.read_rules(rules_path)
        includes, _ = check_includes.check_includes(root, rules)
        return includes + check_includes.check_ownership(root, rules)


class CheckIncludesTest(unittest.TestCase):
    def test_cases(self):
        for name, files, cmake, expected in CASES:
            with self.subTest(name):
                faults = run_case(files, cmake)
                if not expected:
                    self.assertEqual(faults, [])
                for text in expected:
                    self.assertTrue(any(text in fault for fault in faults), f"{text!r} not in {faults}")
                self.assertEqual(len(faults), len(expected), faults)

    def test_folder_owned_by_two_lines_is_reported(self):
        rules = RULES + "QuarvelStage = Viewport/Stage: Core\n"
        faults = run_case({"Viewport/Stage/Pass.cpp": ""}, None, rules)
        self.assertTrue(any("Viewport/Stage: owned by more than one target" in f for f in faults), faults)


if __name__ == "__main__":
    unittest.main()

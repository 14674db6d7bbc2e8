#!/usr/bin/env python3
"""The main menu shows the design of the city's data files: a level button for every story level
and every stunt course, the objectives the levels have, and the stunt cars by their names and
colours. The menu scene is written by hand, so a level added or renamed in scripts/city/data/
that the menu does not follow fails here, naming what to change."""
import json
import os
import sys
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "scripts"))

from city import design  # noqa: E402

MENU = os.path.join(ROOT, "scenes", "MainMenu.json")


def objects(items):
    for o in items:
        yield o
        yield from objects(o.get("children", []))


def read_menu():
    with open(MENU, encoding="utf-8") as f:
        return list(objects(json.loads(design.strip_comments(f.read()))["objects"]))


def component(menu, type_name):
    found = [c for o in menu for c in o.get("components", []) if c["type"] == type_name]
    assert len(found) == 1, "scenes/MainMenu.json: %d %s, expected one" % (len(found), type_name)
    return found[0]


def override(copy, child, type_name, field):
    for c in copy.get("overrides", {}).get(child, {}).get("components", []):
        if c["type"] == type_name:
            return c.get(field)
    return None


class MenuFollowsTheDesign(unittest.TestCase):
    def setUp(self):
        self.menu = read_menu()

    def test_each_level_list_has_a_button_a_level_and_the_levels_objectives(self):
        lists = [("LevelSelection", "story.json", [r["objective"] for r in design.story()]),
                 ("StuntLevelSelection", "stunts.json",
                  [r["objective"] for r in design.stunts()[1]])]
        for type_name, data, objectives in lists:
            with self.subTest(type_name):
                shown = component(self.menu, type_name)
                self.assertEqual(len(shown["Levels"]), len(objectives),
                                 "scenes/MainMenu.json: %s has %d level buttons, "
                                 "scripts/city/data/%s %d levels"
                                 % (type_name, len(shown["Levels"]), data, len(objectives)))
                self.assertLessEqual(len(shown["LevelsObjective"]), len(objectives))
                for n, text in enumerate(shown["LevelsObjective"]):
                    self.assertEqual(text, objectives[n],
                                     "scenes/MainMenu.json: %s.LevelsObjective[%d] is not the "
                                     "objective of level %d in scripts/city/data/%s"
                                     % (type_name, n, n + 1, data))

    def test_the_stunt_car_shop_shows_the_stunt_cars(self):
        cars = [o for o in self.menu if o.get("template") == "StuntCarModel"]
        design_cars = design.shops()["stunt_cars"]
        self.assertEqual(len(cars), len(design_cars),
                         "scenes/MainMenu.json: %d StuntCarModel copies, scripts/city/data/"
                         "shops.json %d stunt_cars" % (len(cars), len(design_cars)))
        for copy, car in zip(cars, design_cars):
            with self.subTest(car["name"]):
                self.assertEqual(override(copy, "Name", "Text", "text"), car["name"].upper())
                for part in ("Body", "Cabin"):
                    self.assertEqual(override(copy, part, "Image", "color"), car["colour"],
                                     "%s's %s" % (copy["name"], part))


if __name__ == "__main__":
    unittest.main()

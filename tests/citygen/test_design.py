#!/usr/bin/env python3
"""The city generator's data files: a broken file stops it with the file, the record and the
field named, and writes nothing; a level added changes the scene by that level alone."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPTS = os.path.join(ROOT, "scripts")
sys.path.insert(0, SCRIPTS)

from city import design  # noqa: E402

DATA = os.path.join(SCRIPTS, "city", "data")
READERS = {"story.json": design.story, "stunts.json": design.stunts, "shops.json": design.shops,
           "hunt.json": design.hunt}

# A file, a text in it, what replaces it, and what the message must say after the file's name
# ({line}: the number of the text's line, {next}: of the line after it).
BROKEN = [
    ("story.json", '"start": [280, -30]', '"strat": [280, -30]',
     'level 1: field "strat": unknown field'),
    ("story.json", '"start": [280, -30]', '"start": [280]',
     'level 1: field "start": expected [x, z] (numbers), got [280]'),
    ("story.json", '"kind": "tank"', '"kind": "tanks"',
     'level 3: field "kind": expected one of'),
    ("story.json", '"garage": [-57, -196],', '',
     'level 3: field "garage": missing'),
    ("story.json", '"level": 4,', '"level": 5,',
     'level 4: field "level": expected 4 (the records count 1, 2, 3... in order), got 5'),
    ("story.json", '[316.5, -99]', '[316.5, "x"]',
     'level 1: field "enemies.at[0]": expected [x, z]'),
    ("story.json", '"enemies": {"at": [[-165, 120], [-115, 125], [-160, 165], [-110, 160]]}',
     '"enemies": {"at": []}',
     'level 5: field "enemies.at": expected at least 1 item, got 0'),
    ("story.json", '"seconds": 125,', '"seconds": -5,',
     'level 2: field "seconds": expected 0 or more, got -5'),
    ("story.json", '"seconds": 125,', '"seconds": NaN,',
     'level 2: field "seconds": expected a number, got NaN'),
    ("story.json", '[-71, -213]', '[-71, Infinity]',
     'level 3: field "enemies.at[0]": expected [x, z] (numbers), got [-71, Infinity]'),
    ("story.json", '"size": [6, 4, 14]', '"size": [6, 4]',
     'level 12: field "failure_zones[0].size": expected [x, y, z]'),
    ("story.json", '"seconds": 125,', '"seconds": 125',
     "line {next}, column 7: not JSON: Expecting ',' delimiter"),
    ("shops.json", '"colour": "#26282b"', '"colour": "red"',
     'gun 2 ("Uzi"): field "model.colour": expected a colour'),
    ("shops.json", '"reserve": 256', '"reserve": 25.6',
     'gun 2 ("Uzi"): field "weapon.ammo.reserve": expected a whole number, got 25.6'),
    ("shops.json", '"item": 12,', '"item": 11,',
     'gun 2 ("Uzi"): field "item": 11 is gun 1 ("Rifle")'),
    ("shops.json", '"stunt_cars"', '"stunt_car"',
     'field "stunt_cars": missing'),
    ("stunts.json", '"beside": "drop"', '"beside": "lava"',
     'course 2: field "beside": expected one of'),
    ("hunt.json", '[4, 0]', '[4.5, 0]',
     'field "enemy_spawns[1]": expected [k, j] (whole numbers)'),
    ("hunt.json", '"seconds": 120,', '"seconds": 120, "seconds": 30,',
     'field "seconds" is given twice'),
    ("hunt.json", '"seconds": 120,', '"seconds": 120, /* the hunt',
     "line {line}: the comment /* is not closed"),
]


def original(name):
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        return f.read()


class DataFiles(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)

    def changed(self, name, old, new):
        text = original(name)
        self.assertIn(old, text, "the case's text is no longer in %s" % name)
        path = os.path.join(self.dir, name)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new, 1))
        return path

    def test_broken_files_name_the_record_and_the_field(self):
        for name, old, new, said in BROKEN:
            with self.subTest(file=name, broken=new or "(%s left out)" % old):
                path = self.changed(name, old, new)
                with self.assertRaises(design.DataError) as caught:
                    READERS[name](path)
                text = original(name)
                line = text[:text.index(old)].count("\n") + 1
                said = said.format(line=line, next=line + 1)
                self.assertIn(path + ": " + said, str(caught.exception))

    def test_comment_markers_inside_a_text_are_text(self):
        for text in ["Take out the thugs // all three", "Take out /* all */ the thugs"]:
            with self.subTest(text=text):
                path = self.changed("story.json",
                                    '"Take out the three thugs guarding the docks warehouse."',
                                    '"%s" /* a comment\n over two lines */' % text)
                self.assertEqual(design.story(path)[0]["objective"], text)

    def test_the_generator_stops_and_writes_nothing(self):
        copy = os.path.join(self.dir, "repo")
        shutil.copytree(SCRIPTS, os.path.join(copy, "scripts"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        story = os.path.join(copy, "scripts", "city", "data", "story.json")
        with open(story, "w", encoding="utf-8") as f:
            f.write(original("story.json").replace('"kind": "docks"', '"kind": "dock"', 1))
        out = os.path.join(self.dir, "city.json")
        for extra in ([], ["--check"]):
            with self.subTest(args=extra):
                run = subprocess.run([sys.executable, os.path.join(copy, "scripts", "citygen.py"),
                                      "--out", out] + extra, capture_output=True, text=True)
                self.assertEqual(run.returncode, 2, run.stderr)
                self.assertIn('citygen: scripts/city/data/story.json: level 1: field "kind": '
                              'expected one of', run.stderr)
                self.assertFalse(os.path.exists(out))

    def test_a_new_level_moves_nothing_drawn_after_it(self):
        copy = os.path.join(self.dir, "repo")
        shutil.copytree(SCRIPTS, os.path.join(copy, "scripts"),
                        ignore=shutil.ignore_patterns("__pycache__"))
        shutil.copytree(os.path.join(ROOT, "scenes", "templates"),
                        os.path.join(copy, "scenes", "templates"))
        text = original("story.json")
        end = text.rstrip().rindex("]")
        level = ('{"level": 13, "objective": "One more.", "seconds": 0, "kind": "kill", '
                 '"start": [210, -175], "enemies": {"at": [[230, -175]]}}')
        with open(os.path.join(copy, "scripts", "city", "data", "story.json"), "w",
                  encoding="utf-8") as f:
            f.write(text[:end].rstrip() + ",\n" + level + "\n]}\n")
        out = os.path.join(self.dir, "city.json")
        run = subprocess.run([sys.executable, os.path.join(copy, "scripts", "citygen.py"),
                              "--out", out], capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)

        def top(path):
            with open(path, encoding="utf-8") as f:
                scene = json.loads(design.strip_comments(f.read()))
            return {o["name"]: o for o in scene["objects"]}

        before = top(os.path.join(ROOT, "scenes", "GamePlayLowPolyNew.json"))
        after = top(out)
        self.assertEqual(after["Spots"], before["Spots"])  # the parked cars, the spawn points
        self.assertEqual(after["Levels"]["children"][:12], before["Levels"]["children"])
        self.assertEqual(after["Levels"]["children"][12]["name"], "Level 13")


if __name__ == "__main__":
    unittest.main()

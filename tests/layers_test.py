"""The folders under src/ are layers: each may include only its own headers and those of the
layers listed below it, so no change can tie two folders to each other both ways."""

import os
import re
import unittest

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")

# Each folder and the folders it may include, besides its own.
ALLOWED = {
    "common": set(),
    "platform": {"common"},
    "model": {"common", "platform"},
    "visual": {"common", "platform", "model"},
    "audio": {"common", "platform", "model", "visual"},
    "ui": {"common", "platform", "model", "visual", "audio"},
    "app": {"common", "platform", "model", "visual", "audio", "ui"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.MULTILINE)


def crossings():
    """(file, included folder) for every include that goes against the layers."""
    found = []
    for folder, allowed in ALLOWED.items():
        for root, _, files in os.walk(os.path.join(SOURCE, folder)):
            for name in files:
                path = os.path.join(root, name)
                with open(path, encoding="utf-8") as source:
                    for included in INCLUDE.findall(source.read()):
                        if included in ALLOWED and included != folder and included not in allowed:
                            found.append((os.path.relpath(path, SOURCE), included))
    return found


class LayersTest(unittest.TestCase):
    def test_every_folder_is_a_known_layer(self):
        folders = {entry.name for entry in os.scandir(SOURCE) if entry.is_dir()}
        self.assertEqual(folders, set(ALLOWED))

    def test_no_include_goes_up_or_across(self):
        self.assertEqual(crossings(), [])


if __name__ == "__main__":
    unittest.main()

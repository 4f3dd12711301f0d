"""The Debian package, once installed: its files are the installation's layout under /usr, its
dependencies cover every library the player links and the title's face, and the launcher on
the path runs the player as `make install`'s does. Installing needs root and changes the
machine, so scripts/check-deb installs the package, names it in VEXA_INSTALLED_PACKAGE, runs
this module and removes the package; without that name the module skips."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from harness import PlayerTestCase
from installed import InstallationChecks

PACKAGE = os.environ.get("VEXA_INSTALLED_PACKAGE")
PREFIX = "/usr"
PLAYER = os.path.join(PREFIX, "libexec", "vexa-radio", "vexa-radio")


def dpkg_query(*args):
    return subprocess.run(["dpkg-query", *args], check=True, capture_output=True,
                          text=True).stdout


def package_names(relations):
    """The package names of a Depends field, alternatives included, without versions."""
    return {re.split(r"[\s(:]", alternative.strip())[0]
            for relation in relations.split(",") for alternative in relation.split("|")
            if alternative.strip()}


def owners(libraries):
    """For each library name, the packages that hold a file of that name, from one `dpkg -S`
    (the database is read once per call), whose answer lines read
    "package[:arch][, package]: path"."""
    answer = subprocess.run(["dpkg-query", "-S", *(f"*/{library}" for library in libraries)],
                            capture_output=True, text=True).stdout
    found = {library: set() for library in libraries}
    for line in answer.splitlines():
        packages, _, path = line.rpartition(": ")
        if os.path.basename(path) in found:
            found[os.path.basename(path)].update(
                name.strip().split(":")[0] for name in packages.split(","))
    return found


@unittest.skipUnless(PACKAGE, "needs the package installed by scripts/check-deb")
class PackageTest(InstallationChecks, PlayerTestCase):
    def setUp(self):
        super().setUp()
        self.home = tempfile.mkdtemp(prefix="vexa-package-home-")
        self.addCleanup(shutil.rmtree, self.home, ignore_errors=True)

    def test_the_package_lays_out_the_installation_under_usr_and_its_launcher_runs(self):
        files = dpkg_query("-L", PACKAGE).splitlines()
        for path in (PLAYER, os.path.join(PREFIX, "bin", "vexa-radio")):
            self.assertIn(path, files)
        entry = self.check_layout(PREFIX, files)
        self.check_runs_in_users_folder(PREFIX, entry)

    def test_the_dependencies_cover_each_linked_library_and_the_titles_face(self):
        depends = package_names(dpkg_query("-W", "-f=${Depends}", PACKAGE))
        self.assertIn("fonts-comic-neue", depends)
        dynamic = subprocess.run(["readelf", "-d", PLAYER], check=True, capture_output=True,
                                 text=True).stdout
        needed = re.findall(r"\(NEEDED\).*\[(.+)\]", dynamic)
        self.assertIn("libQt6Widgets.so.6", needed)
        for library, packages in owners(needed).items():
            with self.subTest(library=library):
                self.assertTrue(packages & depends,
                                f"Depends names none of {packages or 'no package'}")

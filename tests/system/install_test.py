"""The installed player: `cmake --install` lays out the program, its skin, an icon, a menu
entry and its metadata, and the `vexa-radio` launcher starts it from any folder in a folder of
the user's own."""

import os
import shutil
import subprocess
import tempfile

from harness import BUILD, PlayerTestCase
from installed import InstallationChecks, files_under


class InstallTest(InstallationChecks, PlayerTestCase):
    def setUp(self):
        super().setUp()
        self.root = tempfile.mkdtemp(prefix="vexa-install-")
        self.addCleanup(shutil.rmtree, self.root, ignore_errors=True)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)

    def install(self, prefix):
        subprocess.run(["cmake", "--install", BUILD, "--prefix", prefix], check=True,
                       capture_output=True)

    def test_the_launcher_runs_the_installed_player_in_the_users_folder_wherever_it_is(self):
        prefix = os.path.join(self.root, "usr")
        self.install(prefix)
        entry = self.check_layout(prefix, files_under(prefix))
        folder = self.check_runs_in_users_folder(prefix, entry)

        # Moved elsewhere, the installation still finds its skin: the link follows it.
        moved = os.path.join(self.root, "opt")
        os.rename(prefix, moved)
        player, window = self.start_installed(moved)
        self.assertEqual(os.path.realpath(os.path.join(folder, "Graph")),
                         os.path.realpath(os.path.join(moved, "share", "vexa-radio", "Graph")))
        self.close(player, window)

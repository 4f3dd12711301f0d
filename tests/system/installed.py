"""What an installation must give, whether `cmake --install` or the Debian package made it: the
layout under its prefix, a menu entry and software-centre metadata that their validators accept
and that name each other, and a launcher that starts the installed player from any folder in a
folder of the user's own, next to a link to the installed skin."""

import configparser
import os
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree

from harness import TITLE, Player, send_close_request


def files_under(prefix):
    return [os.path.join(folder, name) for folder, _, names in os.walk(prefix) for name in names]


def only_file(files, folder, suffix):
    """The one file of the installation in folder whose name ends with suffix: the folders of a
    menu entry and of metadata are shared with every other program under the prefix."""
    found = [path for path in files if os.path.dirname(path) == folder and path.endswith(suffix)]
    if len(found) != 1:
        raise AssertionError(f"expected one *{suffix} in {folder}, found {found}")
    return found[0]


class InstallationChecks:
    """For a PlayerTestCase whose setUp made self.home, the HOME the launcher runs with."""

    def validate(self, *command):
        answer = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(answer.returncode, 0, answer.stdout + answer.stderr)

    def check_layout(self, prefix, files):
        """Checks the installation's files, those under prefix that it put there, and returns
        the menu entry's [Desktop Entry]."""
        share = os.path.join(prefix, "share")
        self.assertTrue(os.path.isfile(os.path.join(share, "vexa-radio", "Graph", "skin.jpg")))
        self.assertTrue(os.path.isfile(
            os.path.join(share, "icons", "hicolor", "scalable", "apps", "vexa-radio.svg")))

        entry_file = only_file(files, os.path.join(share, "applications"), ".desktop")
        self.validate("desktop-file-validate", entry_file)
        parser = configparser.ConfigParser(interpolation=None)
        parser.optionxform = str
        parser.read(entry_file)
        entry = parser["Desktop Entry"]
        launcher = os.path.join(prefix, "bin", "vexa-radio")
        self.assertEqual(entry["Exec"], f'"{launcher}"')

        # Warnings and infos fail too: only the pedantic hints may stay.
        metainfo = only_file(files, os.path.join(share, "metainfo"), ".metainfo.xml")
        self.validate("appstreamcli", "validate", "--no-net", "--strict", metainfo)
        component = ElementTree.parse(metainfo).getroot()
        app_id = component.findtext("id")
        self.assertEqual(os.path.basename(metainfo), f"{app_id}.metainfo.xml")
        # A software centre finds the menu entry through the metadata; the session bus names it
        # "vexa-radio", and panels find the icon by that name.
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"),
                         os.path.basename(entry_file))
        self.assertEqual(os.path.basename(entry_file), "vexa-radio.desktop")
        self.assertEqual(entry["Icon"], "vexa-radio")
        return entry

    def start_installed(self, prefix):
        """The launcher, started from a folder that holds no skin."""
        player = Player(self.display, tempfile.mkdtemp(prefix="vexa-elsewhere-"),
                        env={"HOME": self.home}, program=os.path.join(prefix, "bin", "vexa-radio"))
        self.players.append(player)
        return player, self.display.wait_for_window(TITLE)

    def close(self, player, window):
        send_close_request(self.display, window)
        self.assertEqual(player.wait_exit(), 0)

    def check_runs_in_users_folder(self, prefix, entry):
        """Starts the launcher, checks where the player runs and that the desktop can tell the
        menu entry's window by it, then closes the player."""
        player, window = self.start_installed(prefix)
        folder = os.path.join(self.home, ".local", "share", "vexa-radio")
        self.assertEqual(os.path.realpath(os.path.join(folder, "Graph")),
                         os.path.realpath(os.path.join(prefix, "share", "vexa-radio", "Graph")))
        # xprop answers WM_CLASS(STRING) = "instance", "class"; the entry names the class.
        wm_class = self.display.run("xprop", "-id", str(window), "WM_CLASS").stdout
        self.assertIn(f'"{entry["StartupWMClass"]}"', wm_class.partition("=")[2].split(",")[-1])
        self.close(player, window)
        self.assertEqual(os.path.getsize(os.path.join(folder, "config.txt")), 22)
        return folder

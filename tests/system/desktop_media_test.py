"""The player on a private session bus as the desktop's media controls see it (through
playerctl, as desktops and scripts do): what plays, the song title the station sends, and the
transport, the station list and the volume driven from the bus. The stations are loopback
servers in a private network, as in the playback tests."""

import os
import subprocess
import time

from harness import (LIVE_NAME, LIVE_STATION, PATH, SessionBus, StationTestCase, read_settings,
                     stop, wait_until, write_settings)

BUS_NAME = "org.mpris.MediaPlayer2.vexa_radio"
# Item 2 of the directory, whose server never answers here.
DEAD_NAME = "Bourgogne Coloriage FM (Montbard)"


class DesktopMediaTest(StationTestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        self.bus = SessionBus()
        self.addCleanup(self.bus.close)

    def start_on_bus(self, station):
        write_settings(self.folder, station=station, volume=100)
        player, _ = self.start_with_window(self.folder, env=dict(self.sink.env(), **self.bus.env()),
                                           prefix=self.network.command([], cwd=self.folder))
        wait_until(lambda: self.ask("--list-all") == "vexa_radio", what="the player on the bus")
        return player

    def ask(self, *args):
        """What playerctl answers for the player; None when it answers nothing."""
        done = subprocess.run(["playerctl", "--player=vexa_radio", *args],
                              env=dict(self.bus.env(), PATH=PATH), capture_output=True, text=True)
        return done.stdout.strip() if done.returncode == 0 else None

    def wait_for(self, expected, *args):
        wait_until(lambda: self.ask(*args) == expected, what=f"playerctl {' '.join(args)}: "
                   f"{expected!r}, last {self.ask(*args)!r}")

    def send_title(self, title):
        with open(self.title_file, "w", encoding="utf-8") as f:
            f.write(title)

    def follow_titles(self):
        """Starts playerctl following the title; returns what it has printed so far."""
        output = os.path.join(self.folder, "titles-followed")
        with open(output, "w") as f:
            follower = subprocess.Popen(["playerctl", "--player=vexa_radio", "--follow", "metadata",
                                         "xesam:title"], env=dict(self.bus.env(), PATH=PATH),
                                        stdout=f, stderr=subprocess.DEVNULL)
        self.addCleanup(stop, follower)

        def printed():
            with open(output, encoding="utf-8") as f:
                return f.read()
        return printed

    def call(self, method):
        """Calls a method of the player's root interface, which playerctl does not offer."""
        subprocess.run(["dbus-send", "--session", "--print-reply", f"--dest={BUS_NAME}",
                        "/org/mpris/MediaPlayer2", f"org.mpris.MediaPlayer2.{method}"],
                       env=dict(self.bus.env(), PATH=PATH), check=True, capture_output=True)

    def quit(self, player):
        self.call("Quit")
        self.assertEqual(player.wait_exit(), 0)
        return read_settings(self.folder)

    def test_the_desktop_sees_the_station_and_the_song_and_drives_the_transport(self):
        player = self.start_on_bus(LIVE_STATION)
        self.assertEqual(self.ask("status"), "Stopped")
        self.send_title("Les Charlots - Merci patron")

        self.ask("play")
        self.sink.wait_for_sound()
        self.wait_for("Playing", "status")
        self.wait_for("Les Charlots - Merci patron", "metadata", "xesam:title")
        self.assertEqual(self.ask("metadata", "xesam:artist"), "Les Charlots")
        self.assertEqual(self.ask("metadata", "xesam:album"), LIVE_NAME)
        # Panels learn of a new title from the player's signal, not by asking again.
        follower = self.follow_titles()
        self.send_title("Dalida – Bambino")
        wait_until(lambda: "Dalida – Bambino" in follower(), what="the new title announced")

        self.ask("play")  # already playing: nothing changes
        self.ask("pause")
        self.sink.wait_for_silence()
        self.wait_for("Paused", "status")
        self.ask("play")
        self.sink.wait_for_sound()
        self.wait_for("Playing", "status")
        self.ask("stop")
        self.sink.wait_for_silence()
        self.wait_for("Stopped", "status")
        self.ask("play-pause")
        self.sink.wait_for_sound()

        self.quit(player)

    def test_the_songs_heard_are_kept_once_each_when_they_are_heard(self):
        self.start_on_bus(LIVE_STATION)
        self.ask("play")
        self.sink.wait_for_sound()
        for title in ("A", "A", "", "B", ""):
            self.send_title(title)
            time.sleep(1.5)  # each is a second and a half of the station
        titles = os.path.join(self.folder, "titles.txt")

        def kept():
            if not os.path.exists(titles):
                return []
            with open(titles, encoding="utf-8") as f:
                return [line.rstrip("\n").split("\t")[1:] for line in f]
        wait_until(lambda: len(kept()) == 2, what="two titles kept")
        time.sleep(3)  # all that was sent has been heard by now
        self.assertEqual(kept(), [[LIVE_NAME, "A"], [LIVE_NAME, "B"]])

        # A title sent during a pause waits for its moment, on the panel too.
        self.ask("pause")
        self.sink.wait_for_silence()
        self.send_title("C")
        time.sleep(4)
        self.assertEqual(len(kept()), 2)
        self.assertEqual(self.ask("metadata", "xesam:title"), LIVE_NAME)
        self.ask("play")
        wait_until(lambda: len(kept()) == 3, what="the title sent during the pause")
        self.assertEqual(kept()[-1], [LIVE_NAME, "C"])
        self.wait_for("C", "metadata", "xesam:title")

    def test_next_previous_and_the_volume_do_what_the_list_and_the_slider_do(self):
        player = self.start_on_bus(LIVE_STATION - 1)

        self.ask("next")
        self.sink.wait_for_sound()
        self.wait_for(LIVE_NAME, "metadata", "xesam:album")
        loud = self.sink.level()
        self.ask("volume", "0.25")
        wait_until(lambda: self.sink.level() < loud * 0.4, what="the sound at a quarter")
        self.wait_for("0.250000", "volume")

        self.ask("next")
        self.wait_for(DEAD_NAME, "metadata", "xesam:album")
        self.sink.wait_for_silence()
        self.ask("previous")
        self.wait_for(LIVE_NAME, "metadata", "xesam:album")
        wait_until(lambda: self.sink.level() > loud * 0.15, what="the station again, quieter")

        # Raise brings the window back from the task bar, in front and active.
        window = self.display.wait_for_window(LIVE_NAME)
        self.display.xdotool("windowminimize", window)
        wait_until(lambda: "IsUnMapped" in self.display.run("xwininfo", "-id", str(window)).stdout,
                   what="the main window minimised")
        self.call("Raise")
        # While nothing is active xdotool fails.
        wait_until(lambda: self.display.run("xdotool", "getactivewindow",
                                            check=False).stdout.strip() == str(window),
                   what="the main window shown and active")

        settings = self.quit(player)
        self.assertEqual((settings.station, settings.volume), (LIVE_STATION, 25))

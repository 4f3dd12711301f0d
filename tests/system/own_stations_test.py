"""The listener's own stations, from stations.tsv in the player's folder, with the real program:
listed after the built-in ones under their title, played from loopback servers and heard at the
null sink, a bad line told on stderr, and the choice of one kept over a restart."""

import os

from harness import (PLAY_BUTTON, STOP_BUTTON, StationTestCase, make_tone, read_settings,
                     send_close_request, wait_until, write_settings)

OWN_TITLE, SECOND_OWN = 175, 177  # after the 175 built-in items, 0 to 174
FIRST_NAME, SECOND_NAME = "Ma première", "Ma seconde"
FIRST_PORT, SECOND_PORT = 8101, 8102
FIRST_HERTZ, SECOND_HERTZ = 440, 880


class OwnStationsTest(StationTestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        for port, hertz in ((FIRST_PORT, FIRST_HERTZ), (SECOND_PORT, SECOND_HERTZ)):
            self.network.serve(port, mp3=make_tone(self.folder, f"{hertz}.mp3", frequency=hertz))
        # The second goes through a .pls playlist, as some built-in stations do.
        with open(os.path.join(self.folder, "stations.tsv"), "w", encoding="utf-8") as f:
            f.write(f"{FIRST_NAME}\thttp://127.0.0.1:{FIRST_PORT}/stream\r\n"
                    f"Pas de tabulation http://127.0.0.1:{SECOND_PORT}/stream\r\n"
                    f"{SECOND_NAME}\thttp://127.0.0.1:{SECOND_PORT}/list.pls\r\n")

    def wait_for_title(self, window, title):
        """xdotool's search by name misses titles beyond ASCII: the window's own name is read."""
        wait_until(lambda: self.display.xdotool("getwindowname", window).strip() == title,
                   what=f"the title {title!r}")

    def test_own_stations_follow_their_title_play_and_stay_chosen_after_a_restart(self):
        # Item 175, stored as chosen, is the group title: Play opens nothing but names it.
        write_settings(self.folder, station=OWN_TITLE, volume=100)
        player, window = self.start_player()
        self.click(window, PLAY_BUTTON)
        self.wait_for_title(window, "---------------Mes stations---------------")

        self.choose_station_by_key(window, "Down")
        self.wait_for_title(window, FIRST_NAME)
        self.sink.wait_for_tone(FIRST_HERTZ)

        # The bad line between the two is no item: the next one down is the second.
        self.choose_station_by_key(window, "Down")
        self.wait_for_title(window, SECOND_NAME)
        self.sink.wait_for_tone(SECOND_HERTZ)

        send_close_request(self.display, window)
        self.assertEqual(player.wait_exit(), 0)
        stations_file = os.path.join(os.path.realpath(self.folder), "stations.tsv")
        self.assertEqual(player.stderr.splitlines().count(
            f"vexa-radio: {stations_file}, line 2 skipped: no tab between the name and the "
            "address"), 1)
        self.assertEqual(read_settings(self.folder)[0], SECOND_OWN)

        player, window = self.start_player()
        self.click(window, PLAY_BUTTON)
        self.wait_for_title(window, SECOND_NAME)
        self.sink.wait_for_tone(SECOND_HERTZ)
        self.click(window, STOP_BUTTON)
        self.sink.wait_for_silence()
        self.assertTrue(player.running())

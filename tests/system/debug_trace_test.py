"""The developer's trace: with VEXA_RADIO_DEBUG=1 the real program tells on stderr why a station
did not open, each attempt to reconnect a station that dropped, and the audio device it plays
on; without the switch, or with any other value, it writes nothing there."""

import os
import re
import shlex

from harness import (DEAD_PORT, DEAD_STATION, LIVE_PORT, LIVE_STATION, PLAY_BUTTON,
                     StationTestCase, wait_until, write_settings)

DEAD_ADDRESS = re.escape("http://icecast.radiofrance.fr/fbbourgogne-midfi.mp3")
LIVE_ADDRESS = re.escape("http://relay1.bide-et-musique.com:9100/")


class DebugTraceTest(StationTestCase):
    def start_traced(self, station, switch):
        """The player on a station, its stderr written to a file of the test's; switch is the
        variable's value, None to leave it out."""
        write_settings(self.folder, station=station, volume=100)
        self.trace_file = os.path.join(self.folder, f"stderr-{len(self.players)}.txt")
        env = dict(self.sink.env())
        if switch is not None:
            env["VEXA_RADIO_DEBUG"] = switch
        redirect = ["sh", "-c", f'exec "$0" 2>{shlex.quote(self.trace_file)}']
        return self.start_with_window(self.folder, env=env,
                                      prefix=self.network.command(redirect, cwd=self.folder))

    def trace(self):
        with open(self.trace_file, errors="replace") as f:
            return f.read()

    def wait_for_line(self, pattern, what, count=1):
        """Waits for `count` lines of the trace that match the pattern, and returns the trace."""
        regex = re.compile(r"^vexa-radio: \d\d:\d\d:\d\d\.\d{3} " + pattern, re.MULTILINE)

        def enough():
            trace = self.trace()
            return len(regex.findall(trace)) >= count and trace
        try:
            return wait_until(enough, timeout=15, what=what)
        except AssertionError as error:
            raise AssertionError(f"{error}; the trace:\n{self.trace()}") from None

    def test_the_trace_tells_why_a_station_did_not_open_and_where_the_sound_goes(self):
        player, window = self.start_traced(DEAD_STATION, "1")
        # Inside the namespace nothing listens on the dead station's port until a server that
        # knows none of its paths takes it.
        for tries, (answer, reason) in enumerate((("refused", "Connection refused"),
                                                  ("404", "404 Not Found")), start=1):
            with self.subTest(answer=answer):
                if answer == "404":
                    self.network.serve(DEAD_PORT)
                self.click(window, PLAY_BUTTON)
                self.wait_for_line(f".*{DEAD_ADDRESS}.*{reason}", f"the {answer} station's cause")
                self.wait_for_line(f"station {DEAD_ADDRESS} did not open",
                                   "the end of the failed open", count=tries)
        self.wait_for_line('audio output: "nullsink" through the sound server, 44100 Hz, '
                           '2 channels, f32', "the audio device")
        self.assertTrue(player.running())

    def test_each_reconnect_attempt_is_traced_with_its_number_and_wait(self):
        player, window = self.start_traced(LIVE_STATION, "1")
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound()
        server = self.network.servers.pop()
        server.terminate()
        server.wait(5)
        trace = self.wait_for_line(f"{LIVE_ADDRESS}: reconnect attempt 2, after a wait of 1000 ms",
                                   "the second attempt")
        attempts = re.findall(r"reconnect attempt (\d+), after a wait of (\d+) ms$", trace,
                              re.MULTILINE)
        self.assertEqual(attempts[:2], [("1", "1000"), ("2", "1000")], trace)
        self.assertRegex(trace, f"{LIVE_ADDRESS}: the stream ended")
        self.assertRegex(trace, f"cannot open {LIVE_ADDRESS}: Connection refused")

        self.network.serve(LIVE_PORT, mp3=os.path.join(self.folder, "tone.mp3"))
        self.sink.wait_for_sound(timeout=10)
        self.wait_for_line(f"opened {LIVE_ADDRESS}: mp3", "the station reconnected", count=2)
        self.assertTrue(player.running())

    def test_without_the_switch_nothing_is_written(self):
        for switch in (None, "", "true"):
            with self.subTest(switch=switch):
                player, window = self.start_traced(DEAD_STATION, switch)
                self.click(window, PLAY_BUTTON)
                # The refused open, the device and the live station's open: all traced by now
                # if the switch were on.
                self.choose_station_by_key(window, "Up")
                self.sink.wait_for_sound(timeout=10)
                player.stop()
                self.assertEqual(self.trace(), "")
                # The next player's window must not be mistaken for this one's.
                wait_until(lambda: self.display.geometry(window) is None, what="the window gone")
                self.sink.wait_for_silence()

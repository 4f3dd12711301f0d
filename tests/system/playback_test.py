"""Built-in stations played by the real program, with sound checked at a PulseAudio null sink.
The stations' hosts resolve to 127.0.0.1 inside a private namespace, where loopback servers
stand in for them: nothing leaves the machine."""

import os
import re
import shutil
import signal
import socket
import time

from harness import (DEAD_HOST, DEAD_PORT, DEAD_STATION, FIRST_ITEM, LIVE_NAME, LIVE_STATION,
                     PAUSE_BUTTON, PLAY_BUTTON, RECORD_BUTTON, STOP_BUTTON,
                     StationTestCase, hertz, make_folder, make_tone, read_wav, rms, sounding,
                     wait_until, write_settings)


class PlaybackTest(StationTestCase):
    def test_a_station_plays_pauses_resumes_and_stops(self):
        player, window = self.start_player(LIVE_STATION)
        self.sink.wait_for_silence()

        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound(timeout=3)
        self.display.wait_for_window(LIVE_NAME)

        self.pause_resume_stop(window)
        wait_until(lambda: self.server_says("CLOSE"), what="the connection to end")
        self.assertTrue(player.running())

        # The sound library must not take SIGTERM away from the program.
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound()
        player.process.terminate()
        self.assertEqual(player.wait_exit(), -signal.SIGTERM)

    def test_a_volume_move_and_a_pause_are_heard_at_once_whatever_is_queued(self):
        # The output keeps about a second queued at the sound server: a move of the slider and
        # a pause must not wait for it to play out.
        player, window = self.start_player(LIVE_STATION)
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound(timeout=3)
        full = self.sink.level_soon_after(lambda: None)

        quieter = self.sink.level_soon_after(lambda: self.drag_volume(window, 100, 30))
        self.assertLess(quieter, full * 0.5)
        self.assertGreater(quieter, full * 0.1)

        paused = self.sink.level_soon_after(lambda: self.click(window, PAUSE_BUTTON))
        self.assertLess(paused, 0.002)
        self.assertTrue(player.running())

    def test_a_station_that_never_answers_blocks_nothing_for_good(self):
        self.network.serve(DEAD_PORT, stall=True)
        player, window = self.start_player(DEAD_STATION)

        self.click(window, PLAY_BUTTON)
        # The open gives up after a few seconds; the title already names the station.
        self.display.wait_for_window("Bourgogne Coloriage FM (Montbard)", timeout=15)
        self.assertIsNone(self.display.find_window("erreur"))
        self.assertIsNone(self.display.find_window("Erreur"))

        # Choose the station above it in the list with the keyboard, then play it.
        self.choose_station_by_key(window, "Up")
        self.sink.wait_for_sound(timeout=15)
        self.display.wait_for_window(LIVE_NAME)
        self.assertTrue(player.running())


class RecordingTest(StationTestCase):
    def test_a_recording_of_a_station_is_a_wav_named_after_it_and_the_time(self):
        player, window = self.start_player(LIVE_STATION)
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound(timeout=3)

        channels, rate, bits, samples = self.record(window, 3)
        self.assertEqual((channels, rate, bits), (2, 44100, 16))
        seconds = len(samples) / rate
        self.assertGreater(seconds, 2.0)
        self.assertLess(seconds, 5.0)
        self.assertAlmostEqual(hertz(samples), 1000, delta=100)
        self.assertFalse(os.path.exists(os.path.join(self.folder, "Record.wav")))
        self.assertTrue(player.running())

    def test_what_plays_is_recorded_at_its_own_level_not_the_default_input(self):
        self.sink.make_default_input_silent()
        write_settings(self.folder, station=LIVE_STATION, volume=30)
        player, window = self.start_player()
        self.click(window, PLAY_BUTTON)
        wait_until(lambda: self.sink.level() > 0.005 and abs(self.sink.frequency() - 1000) < 100,
                   what="the quiet station at the sink")
        heard = self.sink.level(1.0)

        samples = self.record(window, 2)[3]
        self.assertAlmostEqual(hertz(samples), 1000, delta=100)
        # The slider at 30 makes what is heard 0.3 of the station; the recording keeps it whole.
        self.assertGreater(rms(samples), 2.5 * heard)
        self.assertTrue(player.running())

    def test_without_a_sound_server_the_station_plays_silently_and_is_recorded(self):
        # A server that accepts the connection and then says nothing must not hold the window.
        mute = socket.socket(socket.AF_UNIX)
        self.addCleanup(mute.close)
        mute_path = os.path.join(self.sink.folder, "mute")
        mute.bind(mute_path)
        mute.listen(8)
        for server in ("unix:/nonexistent/pulse", f"unix:{mute_path}"):
            with self.subTest(server=server):
                folder = make_folder()
                self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
                write_settings(folder, station=LIVE_STATION, volume=100)
                env = dict(self.sink.env(), PULSE_SERVER=server)
                player, window = self.start_with_window(
                    folder, env=env, prefix=self.network.command([], cwd=folder))
                opened = self.server_says("OPEN", count=True)
                # The program gives a silent server two seconds from its start, not from Play.
                time.sleep(2.5)
                self.click(window, PLAY_BUTTON)
                wait_until(lambda: self.server_says("OPEN", count=True) > opened,
                           what="the station to be asked for")

                # Recording starts while the station may still be connecting: silence first.
                # Had Play held the window, the clicks would have queued and the recording
                # would hold far less than the two seconds it ran.
                samples = sounding(self.record(window, 2, folder)[3])
                self.assertGreater(len(samples), 44100)
                self.assertAlmostEqual(hertz(samples), 1000, delta=100)
                self.assertLess(self.sink.level(1.0), 0.002)
                self.assertTrue(player.running())
                player.stop()

    def record(self, window, seconds, folder=None):
        """Records for about `seconds`, stops, and reads the recording once it has its name: the
        station's, then the date and the time without leading zeros."""
        folder = folder or self.folder
        self.click(window, RECORD_BUTTON)
        time.sleep(seconds)
        self.click(window, STOP_BUTTON)
        pattern = re.compile(
            re.escape(LIVE_NAME) + r"\(\d{1,2}-\d{1,2}-\d{4}\)\d{1,2}-\d{1,2}-\d{1,2}\.wav")
        found = wait_until(lambda: [n for n in os.listdir(folder) if pattern.fullmatch(n)],
                           what="the named recording")
        return read_wav(os.path.join(folder, found[0]))


class FailedOpenTest(StationTestCase):
    """A station or file that does not open while another plays leaves silence, never the old
    sound under the new title."""
    window_manager = True

    def test_a_station_that_refuses_or_answers_404_silences_the_one_playing(self):
        player, window = self.start_player(LIVE_STATION)
        for answer in ("refused", "404"):
            with self.subTest(answer=answer):
                if answer == "404":
                    self.network.serve(DEAD_PORT)
                self.click(window, PLAY_BUTTON)
                self.sink.wait_for_tone(1000, timeout=5)

                self.choose_station_by_key(window, "Down")
                self.display.wait_for_window("Bourgogne Coloriage FM (Montbard)", timeout=15)
                self.sink.wait_for_silence()
                wait_until(lambda: self.server_says("CLOSE"), what="the old connection to end")

                # Back to the live station: Pause and Stop reach what is heard.
                self.choose_station_by_key(window, "Up")
                self.sink.wait_for_tone(1000, timeout=5)
                self.pause_resume_stop(window)
        self.assertTrue(player.running())

    def test_a_file_that_does_not_open_silences_the_file_playing(self):
        tone = make_tone(self.folder, "tone.mp3", frequency=440, seconds=30)
        text = os.path.join(self.folder, "notes.mp3")
        with open(text, "w") as f:
            f.write("not a sound, only words\n" * 20)
        write_settings(self.folder, station=LIVE_STATION, volume=100, files=[tone, text])
        player, window = self.start_player()

        playlist = self.open_playlist(window)
        self.click(playlist, FIRST_ITEM)
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_tone(440)

        self.click(playlist, FIRST_ITEM)
        self.display.xdotool("key", "Down")
        self.click(window, PLAY_BUTTON)
        self.display.wait_for_window("notes.mp3")
        self.sink.wait_for_silence()
        self.assertTrue(player.running())

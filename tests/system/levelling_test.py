"""Every station at the same loudness: the real program under openbox plays two loopback
stations 14 LU apart, and they are heard alike at the null sink; the gain each came to is
remembered, so that the next run starts a station at its level. These tests run once: the
sanitizer build skips them."""

import os
import re
import subprocess
import time
import unittest

from harness import PLAY_BUTTON, StationTestCase, send_close_request, write_settings

LONG = unittest.skipIf(os.environ.get("VEXA_SKIP_LONG_TESTS"), "run once, on the plain build")

LOUD, QUIET = 176, 177  # the two own stations, after their group title
LOUD_PORT, QUIET_PORT = 8111, 8112


def loudness(path, fmt=None):
    """The integrated loudness of a sound file, or of raw mono samples at 44.1 kHz, in LUFS,
    by ffmpeg's EBU R128 meter."""
    source = ["-f", "s16le", "-ar", "44100", "-ac", "1"] if fmt == "raw" else []
    done = subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", *source, "-i", path, "-af",
                           "ebur128", "-f", "null", "-"],
                          capture_output=True, text=True, check=True)
    return float(re.findall(r"I:\s+(-?[\d.]+) LUFS", done.stderr)[-1])


def make_station_sound(folder, name, hertz, lufs):
    """Ten seconds of two tones together at the given loudness."""
    first = os.path.join(folder, name + ".wav")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"aevalsrc=0.3*sin(2*PI*{hertz}*t)+0.2*sin(2*PI*{hertz * 3 // 2}*t):"
                    "s=44100:d=10", "-ac", "2", first], check=True)
    path = os.path.join(folder, name + ".mp3")
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", first, "-af",
                    f"volume={lufs - loudness(first)}dB", "-c:a", "libmp3lame", "-b:a", "128k",
                    "-write_xing", "0", path], check=True)
    return path


class LevellingTest(StationTestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        for port, hertz, lufs in ((LOUD_PORT, 440, -13), (QUIET_PORT, 660, -27)):
            self.network.serve(port, mp3=make_station_sound(self.folder, str(port), hertz, lufs))
        with open(os.path.join(self.folder, "stations.tsv"), "w", encoding="utf-8") as f:
            f.write(f"Forte\thttp://127.0.0.1:{LOUD_PORT}/stream\n"
                    f"Piano\thttp://127.0.0.1:{QUIET_PORT}/stream\n")

    def play(self, station, level, seconds):
        """A new run of the player that plays the station for `seconds` from its first sound
        and ends; the raw samples heard meanwhile, in a file."""
        with open(os.path.join(self.folder, "vexa-radio.conf"), "w") as conf:
            conf.write(f"[General]\nlevel-stations={'true' if level else 'false'}\n")
        write_settings(self.folder, station=station, volume=100)
        player, window = self.start_player()
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound()
        mark = self.sink.recorded()
        time.sleep(seconds)
        samples = self.sink.samples_between(mark, mark + seconds * self.sink.RATE)
        send_close_request(self.display, window)
        self.assertEqual(player.wait_exit(), 0)
        path = os.path.join(self.folder, f"heard-{station}-{len(os.listdir(self.folder))}.raw")
        with open(path, "wb") as f:
            f.write(samples.tobytes())
        return path

    def heard(self, path, start, end):
        """The loudness heard from second `start` to `end` of a recording."""
        part = path + f".{start}-{end}"
        with open(path, "rb") as f, open(part, "wb") as out:
            f.seek(start * self.sink.RATE * 2)
            out.write(f.read((end - start) * self.sink.RATE * 2))
        return loudness(part, "raw")

    @LONG
    def test_stations_14_lu_apart_are_heard_alike_and_start_at_their_level_next_time(self):
        loud = self.heard(self.play(LOUD, True, 20), 12, 20)
        quiet = self.heard(self.play(QUIET, True, 20), 12, 20)
        self.assertLessEqual(abs(loud - quiet), 2, f"heard {loud} and {quiet} LUFS")
        with open(os.path.join(self.folder, "loudness.tsv"), encoding="utf-8") as f:
            remembered = dict(line.rstrip("\n").split("\t") for line in f)
        self.assertEqual(len(remembered), 2, remembered)

        again = self.heard(self.play(QUIET, True, 8), 3, 8)
        self.assertLessEqual(abs(again - quiet), 2, f"heard {again}, then {quiet} LUFS")

    @LONG
    def test_without_levelling_the_stations_stay_apart(self):
        loud = self.heard(self.play(LOUD, False, 8), 3, 8)
        quiet = self.heard(self.play(QUIET, False, 8), 3, 8)
        self.assertGreater(loud - quiet, 12, f"heard {loud} and {quiet} LUFS")
        self.assertFalse(os.path.exists(os.path.join(self.folder, "loudness.tsv")))


if __name__ == "__main__":
    unittest.main()

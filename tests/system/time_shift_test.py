"""Pause on a station holds the broadcast: the real program under openbox pauses a station for
45 s and goes on where it paused. The station is a loopback server that drops a listener who
takes nothing for 3 s, as public servers do, in a namespace whose TCP buffers hold only a few
seconds, so that the kernel cannot hide a listener that stopped reading. These tests run once:
the sanitizer build skips them."""

import os
import subprocess
import time
import unittest

from harness import (LIVE_HOST, LIVE_PORT, LIVE_STATION, PATH, PAUSE_BUTTON, PLAY_BUTTON,
                     PlayerTestCase, SessionBus, Sink, StationNamespace, hertz, make_folder,
                     status_field, write_settings)

LONG = unittest.skipIf(os.environ.get("VEXA_SKIP_LONG_TESTS"), "run once, on the plain build")

# The station's tone steps every second through these pitches, then starts again.
STEPS = 20
LOWEST, STEP_HERTZ = 400, 60
PAUSE_SECONDS = 45


def make_steps(folder):
    """An MP3 whose pitch is LOWEST + STEP_HERTZ * k during second k, for k up to STEPS."""
    path = os.path.join(folder, "steps.mp3")
    pitch = f"({LOWEST}+{STEP_HERTZ}*floor(t))"
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"aevalsrc=0.5*sin(2*PI*{pitch}*(t-floor(t))):s=44100:d={STEPS}",
                    "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", path],
                   check=True)
    return path


def pitch_step(samples, rate):
    if not samples or min(max(samples), -min(samples)) < 1000:
        return None
    where = (hertz(samples, rate) - LOWEST) / STEP_HERTZ
    step = round(where)
    return step if abs(where - step) < 0.2 and 0 <= step < STEPS else None


def step_of(samples, rate):
    """The step a stretch of the tone plays, or None when it is not clearly one: silence, or a
    stretch across a change of step or the seam where the server's loop starts again, which
    its halves do not agree on."""
    half = len(samples) // 2
    first, second = pitch_step(samples[:half], rate), pitch_step(samples[half:], rate)
    return first if first == second else None


def steps_heard(samples, rate):
    """The steps one after the other, each once, from windows of a fifth of a second."""
    window, hop = rate // 5, rate // 10
    runs = []
    for start in range(0, len(samples) - window, hop):
        step = step_of(samples[start:start + window], rate)
        if step is not None and (not runs or runs[-1] != step):
            runs.append(step)
    return runs


class TimeShiftTest(PlayerTestCase):
    window_manager = True

    def setUp(self):
        super().setUp()
        self.sink = Sink()
        self.addCleanup(self.sink.close)
        self.network = StationNamespace([LIVE_HOST], small_buffers=True)
        self.addCleanup(self.network.close)
        self.folder = make_folder()
        self.server_log = self.network.serve(LIVE_PORT, mp3=make_steps(self.folder),
                                              drop_idle=3, shared_clock=True)

    def start_player(self, minutes, bus=None):
        with open(os.path.join(self.folder, "vexa-radio.conf"), "w") as conf:
            conf.write(f"[General]\ntimeshift-minutes={minutes}\n")
        write_settings(self.folder, station=LIVE_STATION, volume=100)
        env = dict(self.sink.env(), XDG_CACHE_HOME=os.path.join(self.folder, "cache"),
                   **(bus.env() if bus else {}))
        return self.start_with_window(self.folder, env=env,
                                      prefix=self.network.command([], cwd=self.folder))

    def server_says(self, word):
        with open(self.server_log) as log:
            return log.read().count(word)

    def pause_for_a_while(self, minutes, pause_seconds=PAUSE_SECONDS, after_seconds=20):
        """Plays the station, pauses it and resumes: the step heard when Pause was pressed,
        the steps heard in the `after_seconds` after resuming, the growth of the
        program's resident memory over the pause, in KiB, and the seconds from Pause to the
        end of what was heard."""
        player, window = self.start_player(minutes)
        self.display.click(*self.at(window, PLAY_BUTTON))
        self.sink.wait_for_sound()
        time.sleep(3)
        before = steps_heard(self.sink.last_samples(0.6), self.sink.RATE)
        paused_at = before[-1] if before else None
        self.display.click(*self.at(window, PAUSE_BUTTON))
        paused = time.monotonic()
        self.sink.wait_for_silence()
        resident = status_field(player.process.pid, "VmRSS")
        time.sleep(pause_seconds)
        grown = status_field(player.process.pid, "VmRSS") - resident
        self.display.click(*self.at(window, PAUSE_BUTTON))
        mark = self.sink.recorded()
        time.sleep(after_seconds)
        after = self.sink.samples_between(mark, mark + after_seconds * self.sink.RATE)
        return paused_at, steps_heard(after, self.sink.RATE), grown, time.monotonic() - paused

    @LONG
    def test_a_paused_station_goes_on_where_it_paused(self):
        paused_at, heard, grown, _ = self.pause_for_a_while(minutes=60)

        self.assertIsNotNone(paused_at)
        distance = (heard[0] - paused_at) % STEPS
        self.assertIn(distance, (0, 1, STEPS - 1), f"paused at {paused_at}, resumed at {heard}")
        # Every second the next step, and nothing skipped or played twice.
        self.assertGreaterEqual(len(heard), 19, heard)
        for earlier, later in zip(heard, heard[1:]):
            self.assertEqual(later, (earlier + 1) % STEPS, heard)
        self.assertEqual(self.server_says("DROPPED"), 0)
        self.assertEqual(self.server_says("OPEN"), 1)
        self.assertLess(grown, 5 * 1024)

    @LONG
    def test_without_a_time_shift_the_server_drops_the_paused_program_and_it_comes_back_live(
            self):
        # The server gives up on the paused program within seconds: no need to wait as long.
        paused_at, heard, _, seconds = self.pause_for_a_while(0, pause_seconds=15,
                                                              after_seconds=15)

        self.assertGreaterEqual(self.server_says("DROPPED"), 1)
        self.assertGreaterEqual(self.server_says("OPEN"), 2)
        # The last seconds it had come first; then, after a jump, what the station plays now.
        jumps = [(a, b) for a, b in zip(heard, heard[1:]) if b != (a + 1) % STEPS]
        self.assertTrue(jumps, f"paused at {paused_at}, then {heard}")
        live = (paused_at + round(seconds)) % STEPS
        off = (heard[-1] - live) % STEPS
        self.assertLessEqual(min(off, STEPS - off), 3, f"live is {live}; heard {heard}")

    @LONG
    def test_the_desktop_moves_in_what_the_time_shift_keeps(self):
        bus = SessionBus()
        self.addCleanup(bus.close)

        def ask(*args):
            done = subprocess.run(["playerctl", "--player=vexa_radio", *args],
                                  env=dict(bus.env(), PATH=PATH), capture_output=True, text=True)
            return done.stdout.strip()

        _, window = self.start_player(60, bus)
        self.display.click(*self.at(window, PLAY_BUTTON))
        self.sink.wait_for_sound()
        mark = self.sink.recorded()
        time.sleep(8)
        first = steps_heard(self.sink.samples_between(mark, mark + self.sink.RATE),
                            self.sink.RATE)[0]
        position, length = float(ask("position")), int(ask("metadata", "mpris:length")) / 1e6
        self.assertEqual(ask("metadata", "xesam:url"), f"http://{LIVE_HOST}:{LIVE_PORT}/")
        self.assertGreater(position, 5)
        self.assertGreaterEqual(length, position)

        # Back to the third second kept: the station's first moments again.
        ask("position", "3")
        time.sleep(0.5)
        self.assertLess(float(ask("position")), 5)
        time.sleep(2)
        step = steps_heard(self.sink.last_samples(1.5), self.sink.RATE)[-1]
        self.assertLessEqual(min((step - first - 5) % STEPS, (first + 5 - step) % STEPS), 1,
                             f"first heard {first}, after the seek {step}")

        # Past live: live, where the position is as long as what is kept.
        ask("position", "1000+")
        time.sleep(1)
        self.assertGreater(float(ask("position")),
                           int(ask("metadata", "mpris:length")) / 1e6 - 4)


if __name__ == "__main__":
    unittest.main()

"""The real program against what a hostile or merely dead server, a hostile file or a crash
does: whatever comes in, the window keeps answering (a close request ends the program in order
within a few seconds), no server is flooded, memory stays bounded, nothing outside the web is
reached, and nothing the program stored is lost. Bounds here are generous on purpose; the tight
figures are make bench's. These tests run once: the sanitizer build skips them."""

import os
import signal
import struct
import subprocess
import time
import unittest

from harness import (DEAD_PORT, DEAD_STATION, FIRST_ITEM, LIVE_STATION, PAUSE_BUTTON,
                     PLAY_BUTTON, RECORD_BUTTON, REPOSITORY, STOP_BUTTON, PlayerTestCase,
                     StationTestCase, make_folder, make_tone, read_wav, send_close_request,
                     status_field, wait_until, write_settings)

LONG = unittest.skipIf(os.environ.get("VEXA_SKIP_LONG_TESTS"), "run once, on the plain build")
CLOSE_WITHIN = 5.0
MAX_REQUESTS_IN_10_S = 15
MAX_GROWTH_MIB = 50


def status_mib(pid, field):
    return status_field(pid, field) / 1024


def log_says(log, word):
    with open(log) as lines:
        return word in lines.read()


def ends_in_order(test, player, window):
    """A close request, answered within CLOSE_WITHIN seconds with an orderly exit."""
    send_close_request(test.display, window)
    test.assertEqual(player.wait_exit(CLOSE_WITHIN), 0)


@LONG
class HostileStationTest(StationTestCase):
    """The dead built-in station served by a hostile loopback server."""
    window_manager = True

    def play_hostile(self, hostile, **options):
        log = self.network.serve(DEAD_PORT, hostile=hostile, **options)
        player, window = self.start_player(DEAD_STATION)
        baseline = status_mib(player.process.pid, "VmRSS")
        self.click(window, PLAY_BUTTON)
        return player, window, log, baseline

    def stop_hostile_server(self):
        server = self.network.servers.pop()
        server.terminate()
        server.wait(5)

    def requests(self, log):
        with open(log) as lines:
            return sum(1 for line in lines if line.startswith("OPEN"))

    def test_a_hostile_server_never_holds_floods_or_fills_the_program(self):
        cases = [
            # what the server does, and what must hold meanwhile
            ("trickle-headers", 2), ("trickle-body", 2), ("page", 10), ("gzip-zeros", 10),
            ("huge.m3u8", 10),
        ]
        for hostile, seconds in cases:
            with self.subTest(hostile=hostile):
                player, window, log, baseline = self.play_hostile(hostile)
                time.sleep(seconds)
                self.assertLessEqual(self.requests(log), MAX_REQUESTS_IN_10_S)
                self.assertLess(status_mib(player.process.pid, "VmHWM") - baseline,
                                MAX_GROWTH_MIB)
                ends_in_order(self, player, window)
                self.stop_hostile_server()

    def test_stop_ends_an_open_that_trickles(self):
        player, window, log, _ = self.play_hostile("trickle-body")
        wait_until(lambda: self.requests(log) == 1, what="the open to begin")
        self.click(window, STOP_BUTTON)
        # The server sees the connection gone at its next byte, a second later at most.
        wait_until(lambda: log_says(log, "CLOSE"), timeout=3, what="the open to end")
        ends_in_order(self, player, window)

    def test_a_remote_playlist_reaches_neither_a_local_file_nor_a_listening_port(self):
        tone = make_tone(self.folder, "private.mp3", frequency=440, seconds=30)
        for hostile in ("file-entry.pls", "listen-entry.m3u"):
            with self.subTest(hostile=hostile):
                player, window, log, _ = self.play_hostile(hostile, entry_target=tone)
                wait_until(lambda: self.requests(log) >= 1, what="the playlist to be fetched")
                time.sleep(2)
                self.assertLess(self.sink.level(1.0), 0.002)
                listening = subprocess.run(self.network.command(["ss", "-ltnH"]),
                                           capture_output=True, text=True).stdout
                self.assertNotIn(":4444", listening)
                ends_in_order(self, player, window)
                self.stop_hostile_server()


def claiming_size(jpeg, side):
    """The JPEG with its start-of-frame segment claiming side x side pixels."""
    frame = jpeg.index(b"\xff\xc0")
    size = struct.pack(">HH", side, side)
    return jpeg[:frame + 5] + size + jpeg[frame + 9:]


@LONG
class HostileFilesTest(PlayerTestCase):
    window_manager = True

    def start_main(self, folder):
        player = self.start(folder)
        window = self.display.wait_for_window("Vexa Radio", timeout=10)
        return player, window

    def test_a_playlist_entry_that_is_a_fifo_or_a_device_holds_nothing(self):
        for kind in ("fifo", "zero"):
            with self.subTest(kind=kind):
                folder = make_folder()
                entry = os.path.join(folder, "song.mp3")
                if kind == "fifo":
                    os.mkfifo(entry)
                else:
                    os.symlink("/dev/zero", entry)
                write_settings(folder, station=0, volume=100, files=[entry])
                player, window = self.start_main(folder)
                baseline = status_mib(player.process.pid, "VmRSS")
                playlist = self.open_playlist(window)
                self.display.click(*self.at(playlist, FIRST_ITEM))
                self.display.click(*self.at(window, PLAY_BUTTON))
                time.sleep(2)
                self.assertLess(status_mib(player.process.pid, "VmHWM") - baseline,
                                MAX_GROWTH_MIB)
                ends_in_order(self, player, window)

    def test_stored_files_that_are_fifos_or_claim_a_huge_image_do_not_stop_the_start(self):
        with open(os.path.join(REPOSITORY, "Graph", "skin.jpg"), "rb") as f:
            jpeg = f.read()
        cases = {
            "config.txt a FIFO": lambda folder: os.mkfifo(os.path.join(folder, "config.txt")),
            "skin.jpg a FIFO": lambda folder: (os.remove(os.path.join(folder, "Graph", "skin.jpg")),
                                               os.mkfifo(os.path.join(folder, "Graph", "skin.jpg"))),
            "skin.jpg claiming 30000 x 30000": lambda folder: open(
                os.path.join(folder, "Graph", "skin.jpg"), "wb").write(claiming_size(jpeg, 30000)),
            "a window position of 2^31 - 1": lambda folder: write_settings(
                folder, station=0, volume=0, x=2**31 - 1, y=2**31 - 1),
        }
        for what, prepare in cases.items():
            with self.subTest(what=what):
                folder = make_folder()
                prepare(folder)
                player = self.start(folder)
                if "skin.jpg" in what:
                    # An image that cannot be read is reported, as a missing one is.
                    box = self.display.wait_for_window("Erreur", timeout=10)
                    self.display.xdotool("windowfocus", "--sync", box, "key", "Return")
                window = self.display.wait_for_window("Vexa Radio", timeout=10)
                self.assertLess(status_mib(player.process.pid, "VmHWM"), 300)
                if "position" in what:
                    self.assertEqual(self.display.geometry(window)[:2], (0, 0))
                ends_in_order(self, player, window)


@LONG
class CrashTest(StationTestCase):
    window_manager = True

    def test_a_recording_killed_after_five_seconds_is_found_at_the_next_start(self):
        player, window = self.start_player(LIVE_STATION)
        self.click(window, PLAY_BUTTON)
        self.sink.wait_for_sound()
        self.click(window, RECORD_BUTTON)
        time.sleep(5.5)
        player.process.send_signal(signal.SIGKILL)
        player.wait_exit()

        self.start_player()
        found = wait_until(lambda: [n for n in os.listdir(self.folder)
                                    if n.startswith("Enregistrement récupéré(")],
                           what="the recovered recording")
        channels, rate, bits, samples = read_wav(os.path.join(self.folder, found[0]))
        self.assertEqual((channels, rate, bits), (2, 44100, 16))
        self.assertGreaterEqual(len(samples) / rate, 4.0)

    def test_a_save_killed_at_any_step_leaves_the_old_or_the_new_file(self):
        old = self.settings_bytes(x=0)
        new = self.settings_bytes(x=120)
        for step in ("openat", "write", "fsync", "rename"):
            with self.subTest(killed_at=step):
                with open(os.path.join(self.folder, "config.txt"), "wb") as f:
                    f.write(old)
                player, window = self.start_player()
                self.kill_at_the_save(player.process.pid, step)
                self.display.drag(self.at(window, (150, 100)), self.at(window, (270, 100)))
                wait_until(lambda: self.display.geometry(window)[0] == 120, what="the move")
                send_close_request(self.display, window)
                player.wait_exit(CLOSE_WITHIN)
                self.assertEqual(player.process.returncode, -signal.SIGKILL)
                with open(os.path.join(self.folder, "config.txt"), "rb") as f:
                    self.assertIn(f.read(), (old, new))

    def kill_at_the_save(self, pid, step):
        """strace, attached to the program, kills it at its first `step` on the new settings
        file the save writes."""
        fresh = os.path.join(self.folder, f"config.txt.{pid}.tmp")
        tracer = subprocess.Popen(["strace", "-p", str(pid), "-f", "-qq", "-o", "/dev/null",
                                   "-P", fresh, "-e", f"trace={step}",
                                   "-e", f"inject={step}:signal=KILL"])
        self.addCleanup(tracer.kill)
        wait_until(lambda: status_field(pid, "TracerPid") > 0, what="strace to attach")

    def settings_bytes(self, x):
        write_settings(self.folder, station=LIVE_STATION, volume=100, x=x, y=0)
        with open(os.path.join(self.folder, "config.txt"), "rb") as f:
            return f.read()


@LONG
class ClickBurstTest(PlayerTestCase):
    window_manager = True

    def test_a_burst_of_clicks_on_stop_and_pause_holds_the_close_request_for_one_wait(self):
        player, window = self.start_with_window()
        for button in (STOP_BUTTON, PAUSE_BUTTON):
            self.display.move(*self.at(window, button))
            self.display.xdotool("click", "--repeat", 30, "--delay", 30, 1)
        started = time.monotonic()
        ends_in_order(self, player, window)
        # Each click once cost half a second: thirty of them fifteen.
        self.assertLess(time.monotonic() - started, CLOSE_WITHIN)

"""Runs the real program against a real X server of its own (Xvfb on a free display), and
drives it with xdotool. Every service a test starts is stopped by the test. The services
themselves, the wait and the settings file are tests/environment.py's, shared with the
benchmarks; the test modules take them from here."""

import array
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from environment import (ICY_SERVER, REPOSITORY, PrivateNetwork, SessionBus, SoundServer,  # noqa: E402,F401
                         PATH, Xvfb, read_settings, status_field, stop, wait_until,
                         write_settings)

BUILD = os.environ.get("VEXA_BUILD", "build")
BINARY = os.environ.get("VEXA_BINARY", os.path.join(BUILD, "vexa-radio"))
CLOSE_REQUEST = os.environ.get("VEXA_CLOSE_REQUEST", "build/tests/x_close_request")
ARTIFACTS = os.environ.get("VEXA_ARTIFACTS", os.path.join(tempfile.gettempdir(), "vexa-artifacts"))
SANITIZER_OPTIONS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")


def sanitizer_env():
    """This run's sanitizer options, for a program the test starts: on the sanitizer build its
    findings must count as they do in the test itself."""
    return {key: os.environ[key] for key in SANITIZER_OPTIONS if key in os.environ}


class Display(Xvfb):
    """A private X server (see Xvfb), with what a test does on it: input, look-ups, pixels."""

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env(), capture_output=True, text=True,
                              check=check, timeout=30)

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args]).stdout

    def find_window(self, title):
        """The id of the visible window with exactly this title, or None."""
        found = self.run("xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$",
                         check=False)
        ids = found.stdout.split()
        return int(ids[0]) if ids else None

    def find_untitled_window(self, program="vexa-radio"):
        """A visible window of the program without a title of its own (a popup list), or None.
        Qt names such windows after the program in _NET_WM_NAME only, which `xdotool search
        --name` does not see. A window that goes between the search and the look at its name
        is skipped."""
        found = self.run("xdotool", "search", "--onlyvisible", "--class", program, check=False)
        for window in found.stdout.split():
            name = self.run("xdotool", "getwindowname", window, check=False)
            if name.returncode == 0 and name.stdout.strip() == program:
                return int(window)
        return None

    def wait_for_window(self, title, timeout=10.0):
        return wait_until(lambda: self.find_window(title), timeout, what=f"window {title!r}")

    def geometry(self, window):
        """(x, y, width, height) of the window's outer rectangle on the screen, None when the
        window is gone."""
        answer = self.run("xwininfo", "-id", str(window), check=False)
        if answer.returncode != 0:
            return None
        fields = {}
        info = answer.stdout
        for line in info.splitlines():
            key, _, value = line.strip().partition(":")
            fields[key] = value.strip()
        return (int(fields["Absolute upper-left X"]), int(fields["Absolute upper-left Y"]),
                int(fields["Width"]), int(fields["Height"]))

    def move(self, x, y):
        # `mousemove --sync` waits for the pointer to move, which it never does when it is
        # already there.
        where = self.xdotool("getmouselocation", "--shell")
        if f"X={x}\nY={y}\n" not in where:
            self.xdotool("mousemove", "--sync", x, y)

    def click(self, x, y, button=1):
        self.move(x, y)
        self.xdotool("click", button)

    def drag(self, start, end, steps=8):
        self.move(*start)
        self.xdotool("mousedown", 1)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps,
                      start[1] + (end[1] - start[1]) * i // steps)
        self.xdotool("mouseup", 1)

    def pixels(self, x, y, width, height):
        """The raw RGB bytes of a rectangle of the screen."""
        return subprocess.run(
            ["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8",
             "rgb:-"], env=self.env(), capture_output=True, check=True).stdout

    def screenshot(self, name):
        os.makedirs(ARTIFACTS, exist_ok=True)
        path = os.path.join(ARTIFACTS, name + ".png")
        self.run("import", "-window", "root", path, check=False)
        return path


class Player:
    """The program, started in its own working folder."""

    def __init__(self, display, folder, env=None, prefix=(), program=BINARY):
        self.folder = folder
        runtime = tempfile.mkdtemp(prefix="vexa-runtime-")
        os.chmod(runtime, 0o700)
        self._runtime = runtime
        environment = dict(sanitizer_env(), HOME=folder, XDG_RUNTIME_DIR=runtime, PATH=PATH)
        if display is not None:
            environment["DISPLAY"] = display.name
        environment.update(env or {})
        self.process = subprocess.Popen(list(prefix) + [os.path.abspath(program)], cwd=folder,
                                        env=environment,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.stdout = ""
        self.stderr = ""

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=10.0):
        try:
            self.stdout, self.stderr = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"the program did not end within {timeout} s")
        return self.process.returncode

    def stop(self):
        if self.running():
            self.process.kill()
        out, err = self.process.communicate()
        self.stdout += out
        self.stderr += err
        shutil.rmtree(self._runtime, ignore_errors=True)


def make_folder(with_skin_folder=True):
    """A fresh working folder for the player, with a copy of the default skin."""
    folder = tempfile.mkdtemp(prefix="vexa-system-")
    if with_skin_folder:
        shutil.copytree(os.path.join(REPOSITORY, "Graph"), os.path.join(folder, "Graph"))
    return folder


def send_close_request(display, window):
    display.run(os.path.abspath(CLOSE_REQUEST), str(window))


TITLE = "Vexa Radio"
PLAYLIST_TITLE = "Mp3_list"
# A spot of the main window's background that no control covers (window coordinates).
BACKGROUND = (150, 100)
# The middles of the main window's controls.
PLAY_BUTTON = (35, 72)
PAUSE_BUTTON = (80, 72)
STOP_BUTTON = (125, 72)
RECORD_BUTTON = (190, 72)
STATION_COMBO = (140, 130)
PLAYLIST_BUTTON = (290, 130)
# The volume slider: a vertical track whose handle is centred at these heights (window
# coordinates) at its minimum (0) and its maximum (255).
VOLUME_X, VOLUME_BOTTOM, VOLUME_TOP = 289, 112, 66
# The first file of the list, in the playlist window.
FIRST_ITEM = (60, 18)


def volume_height(value):
    return VOLUME_BOTTOM - round(value * (VOLUME_BOTTOM - VOLUME_TOP) / 255)


class PlayerTestCase(unittest.TestCase):
    window_manager = False

    def setUp(self):
        self.display = Display()
        self.addCleanup(self.display.close)
        if self.window_manager:
            self.display.start_window_manager()
        self.players = []

    def tearDown(self):
        result = self._outcome.result
        problems = getattr(result, "failures", []) + getattr(result, "errors", [])
        failed = any(test is self for test, _ in problems)
        if failed:
            print("\nscreenshot:", self.display.screenshot(self.id()))
        for player in self.players:
            player.stop()
            if failed:
                print("program stderr:", player.stderr or "(nothing)")
            shutil.rmtree(player.folder, ignore_errors=True)

    def start(self, folder=None, env=None, prefix=()):
        player = Player(self.display, folder or make_folder(), env=env, prefix=prefix)
        self.players.append(player)
        return player

    def start_with_window(self, folder=None, env=None, prefix=()):
        player = self.start(folder, env, prefix)
        window = self.display.wait_for_window(TITLE)
        return player, window

    def geometry(self, window):
        """The geometry of a window given by its id, or by its title, looked up afresh each
        time: the program opens the playlist window twice on its first showing (once to cut
        its shape), so the window found first by a title may be gone a moment later."""
        def answer():
            found = self.display.find_window(window) if isinstance(window, str) else window
            return found and self.display.geometry(found)
        return wait_until(answer, what=f"window {window!r}")

    def focused_playlist(self):
        """The playlist window while it is shown and has the keyboard, else None."""
        window = self.display.find_window(PLAYLIST_TITLE)
        if window is None:
            return None
        state = self.display.run("xwininfo", "-id", str(window), check=False).stdout
        focus = self.display.run("xdotool", "getwindowfocus", check=False).stdout.strip()
        return window if "IsViewable" in state and focus == str(window) else None

    def open_playlist(self, main):
        """Opens the playlist window with its button and waits for the window that stays: its
        first showing shows a shaped instance for an instant, which never has the keyboard."""
        self.display.click(*self.at(main, PLAYLIST_BUTTON))
        return wait_until(self.focused_playlist, what="the playlist window with the keyboard")

    def at(self, window, point):
        x, y, _, _ = self.geometry(window)
        return x + point[0], y + point[1]


class Sink(SoundServer):
    """A private sound server whose only sink is a null sink, with its monitor recorded all
    along, so a test can ask how loud the last moments were."""

    def __init__(self):
        super().__init__()
        self.recording = os.path.join(self.folder, "monitor.raw")
        try:
            self.record_monitor(channels=1, output=self.recording)
        except BaseException:
            self.close()
            raise

    def make_default_input_silent(self):
        """Makes a silent source the default input, as a microphone in a quiet room. The
        server moves recording streams along with the default: the sink's own recorder is moved
        back to the sink's monitor."""
        self.pactl("load-module", "module-null-source", "source_name=quiet")
        self.pactl("set-default-source", "quiet")
        for line in self.pactl("list", "short", "source-outputs").splitlines():
            self.pactl("move-source-output", line.split()[0], f"{self.sink}.monitor")

    def recorded(self):
        """How many samples the sink's recorder has written so far."""
        return os.path.getsize(self.recording) // 2

    def samples_between(self, start, end):
        """The samples recorded from number `start` to `end`, once they are."""
        wait_until(lambda: self.recorded() >= end, what="the sink's recorder")
        with open(self.recording, "rb") as f:
            f.seek(start * 2)
            return array.array("h", f.read((end - start) * 2))

    def level_soon_after(self, action, start=0.4, end=0.6):
        """RMS of what the sink played from `start` to `end` seconds after action() returned:
        long before a second queued at the sink could have played out."""
        action()
        mark = self.recorded()
        return rms(self.samples_between(mark + int(start * self.RATE), mark + int(end * self.RATE)))

    def last_samples(self, seconds):
        """The last `seconds` of sound at the sink."""
        wanted = int(seconds * self.RATE) * 2
        with open(self.recording, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell() // 2 * 2
            f.seek(max(0, size - wanted))
            return array.array("h", f.read())

    def level(self, seconds=0.3):
        """RMS of the last `seconds` of sound at the sink, 0.0 to 1.0."""
        return rms(self.last_samples(seconds))

    def frequency(self, seconds=0.3):
        """The main frequency of the last moments."""
        return hertz(self.last_samples(seconds), self.RATE)

    def wait_for_tone(self, hertz, timeout=5.0):
        return wait_until(lambda: self.level() > 0.02 and abs(self.frequency() - hertz) < hertz * 0.1,
                          timeout, what=f"a {hertz} Hz tone at the sink")

    def wait_for_sound(self, timeout=5.0):
        return wait_until(lambda: self.level() > 0.02, timeout, what="sound at the sink")

    def wait_for_silence(self, timeout=5.0):
        return wait_until(lambda: self.level() < 0.002, timeout, what="silence at the sink")


class StationNamespace(PrivateNetwork):
    """A private network (see PrivateNetwork) with loopback stream servers standing in for the
    stations."""

    def __init__(self, hosts, small_buffers=False):
        super().__init__(hosts, small_buffers)
        self.servers = []

    def serve(self, port, mp3=None, stall=False, hostile=None, entry_target=None, title_file=None,
              drop_idle=None, shared_clock=False):
        """Starts a loopback stream server on the port inside the namespace; with hostile, every
        path answers as that hostile path of the server does."""
        log = os.path.join(self.folder, f"server{port}.log")
        port_file = log + ".port"
        args = ["python3", ICY_SERVER, "--port", str(port), "--log", log,
                "--port-file", port_file, "--mp3", mp3 or ICY_SERVER]
        if stall:
            args.append("--stall")
        if hostile:
            args += ["--hostile", hostile]
        if entry_target:
            args += ["--entry-target", entry_target]
        if title_file:
            args += ["--title-file", title_file]
        if drop_idle:
            args += ["--drop-idle", str(drop_idle)]
        if shared_clock:
            args.append("--shared-clock")
        self.servers.append(subprocess.Popen(self.command(args), stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL))
        wait_until(lambda: os.path.exists(port_file), what=f"the server on port {port}",
                   process=self.servers[-1])
        return log

    def close(self):
        for process in self.servers:
            stop(process)
        super().close()


def make_tone(folder, name="tone.mp3", frequency=1000, seconds=4):
    path = os.path.join(folder, name)
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"sine=frequency={frequency}:sample_rate=44100:duration={seconds}",
                    "-ac", "2", "-c:a", "libmp3lame", "-b:a", "128k", "-write_xing", "0", path],
                   check=True)
    return path


# Item 1 of the directory, http://relay1.bide-et-musique.com:9100/
LIVE_STATION = 1
LIVE_HOST, LIVE_PORT, LIVE_NAME = "relay1.bide-et-musique.com", 9100, "Bide et musique"
# Item 2, http://icecast.radiofrance.fr/fbbourgogne-midfi.mp3, whose server never answers here.
DEAD_STATION = 2
DEAD_HOST, DEAD_PORT = "icecast.radiofrance.fr", 80


class StationTestCase(PlayerTestCase):
    """A sink to listen to, and the live station and the dead one served in a namespace."""

    def setUp(self):
        super().setUp()
        self.sink = Sink()
        self.addCleanup(self.sink.close)
        self.network = StationNamespace([LIVE_HOST, DEAD_HOST])
        self.addCleanup(self.network.close)
        self.folder = make_folder()
        # What the live station sends as its title, once a test writes it.
        self.title_file = os.path.join(self.folder, "station-title")
        self.server_log = self.network.serve(LIVE_PORT, mp3=make_tone(self.folder),
                                             title_file=self.title_file)

    def start_player(self, station=None):
        """The player in the test's folder; with a station, its settings choose it at volume 100,
        without one it starts as on a first run, or with what an earlier run saved."""
        if station is not None:
            write_settings(self.folder, station=station, volume=100)
        return self.start_with_window(self.folder, env=self.sink.env(),
                                      prefix=self.network.command([], cwd=self.folder))

    def click(self, window, point):
        self.display.click(*self.at(window, point))

    def open_station_list(self, window):
        """Opens the station list with the mouse and returns its popup once it shows."""
        self.click(window, STATION_COMBO)
        return wait_until(self.display.find_untitled_window, what="the station list")

    def wait_for_station_list_closed(self):
        wait_until(lambda: self.display.find_untitled_window() is None, what="the list to close")

    def choose_station_by_key(self, window, key):
        """Moves the station list one row with the keyboard ("Up" or "Down") and plays that
        station. The list's popup is closed first; a key pressed before the program has shown it
        would reach the popup instead of the list."""
        self.open_station_list(window)
        self.display.xdotool("key", "Escape")
        self.wait_for_station_list_closed()
        self.display.xdotool("key", key)
        self.click(window, PLAY_BUTTON)

    def drag_volume(self, window, start, end):
        self.display.drag(self.at(window, (VOLUME_X, volume_height(start))),
                          self.at(window, (VOLUME_X, volume_height(end))))

    def pause_resume_stop(self, window):
        """Pause, Pause again and Stop on a playing station, each heard at the sink."""
        self.click(window, PAUSE_BUTTON)
        self.sink.wait_for_silence()
        self.click(window, PAUSE_BUTTON)
        self.sink.wait_for_sound()
        self.click(window, STOP_BUTTON)
        self.sink.wait_for_silence()

    def server_says(self, word, count=False):
        """Whether the live station's server logged the word; how often, with count."""
        if not os.path.exists(self.server_log):
            return 0 if count else False
        with open(self.server_log) as log:
            text = log.read()
        return text.count(word) if count else word in text


def rms(samples):
    """The RMS of signed 16-bit samples, 0.0 to 1.0; 0.0 for none."""
    return (sum(s * s for s in samples) / len(samples)) ** 0.5 / 32768 if samples else 0.0


def sounding(samples, floor=100):
    """The samples from the first to the last that is louder than the floor: a recording
    started before the sound arrived holds silence first, which is right but no tone."""
    loud = [i for i, s in enumerate(samples) if abs(s) > floor]
    return samples[loud[0]:loud[-1] + 1] if loud else samples[:0]


def hertz(samples, rate=44100):
    """The main frequency of a tone, from how often it crosses zero; 0.0 for no samples."""
    crossings = sum(1 for a, b in zip(samples, samples[1:]) if (a < 0) != (b < 0))
    return crossings / 2 / (len(samples) / rate) if samples else 0.0


def read_wav(path):
    """(channels, rate, bits, samples of the first channel) of a RIFF WAVE file, plain or
    extensible."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE", "not a WAV file"
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        body = data[at + 8:at + 8 + size]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif chunk == b"data":
            samples = array.array("h", body[:len(body) // 2 * 2])
        at += 8 + size + size % 2
    channels, rate, bits = fmt[1], fmt[2], fmt[5]
    return channels, rate, bits, samples[::channels]

"""What the benchmarks share: the services they start on this machine alone (a private
PulseAudio daemon with null sinks and a recorder on the monitor, a private Icecast station
playing a tone on loopback, a private Xvfb), the processes they started, stopped again by PID,
and the figures the measured programs print. The display, the sound server, the waits and the
settings file are tests/environment.py's, as the system tests use them; the benchmarks take
them from here."""

import array
import http.client
import os
import secrets
import shutil
import socket
import subprocess
import sys
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "tests"))
from environment import (ICY_SERVER, REPOSITORY, ServiceError, SoundServer,  # noqa: E402,F401
                         Xvfb, make_hosts_local, status_field, stop, wait_until, write_settings)

MOUNT = "/bench.mp3"
# A chord differing between the channels, so the decoder sees real stereo as on a station.
TONES = "0.2*sin(2*PI*440*t)+0.2*sin(2*PI*660*t)|0.2*sin(2*PI*550*t)+0.2*sin(2*PI*880*t)"
SAMPLE_RATE = 44100
CHANNELS = 2
# Far below the tone's peaks (about 13000) yet far above a decoder's fade-in; an idle sink is
# exact zeros.
LOUD_SAMPLE = 1000
# A station that has been on the air a while: the server's burst for new listeners is full.
STATION_WARM_UP = 5.0
QUIET_BEFORE_RUN = 0.5
# Where the plays for the RSS growth go, so that the monitor hears only the measured player.
SPARE_SINK = "sparesink"
STARTUP_TIMEOUT = 15.0
LOG_LINES_SHOWN = 10

MPV = ["mpv", "--no-config", "--no-video", "--no-terminal",
       # Named so that both players reach the same sink and neither probes other servers.
       "--ao=pulse",
       # Its download helper has nothing to do on a plain stream; leaving it out only makes
       # mpv start faster.
       "--ytdl=no"]


class BenchError(ServiceError):
    """A measurement that could not be made; the benchmarks end on it, or on any ServiceError,
    with the services' logs."""


class Children:
    """The processes and services this script started, stopped in reverse order."""

    def __init__(self):
        self._stops = []

    def start(self, args, log=None, **kwargs):
        """Starts a process; `log` is a file that gets its stdout and stderr."""
        if log is None:
            process = subprocess.Popen(args, stdin=subprocess.DEVNULL, **kwargs)
        else:
            with open(log, "wb") as output:
                process = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=output,
                                           stderr=subprocess.STDOUT, **kwargs)
        self._stops.append(lambda: stop(process))
        return process

    def own(self, service):
        """Takes a started service (anything with a close()) into the clean-up; returns it."""
        self._stops.append(service.close)
        return service

    def stop_all(self):
        for stop_one in reversed(self._stops):
            stop_one()


class SinkMonitor:
    """Reads the null sink's monitor and notes when audio is audible."""

    def __init__(self, server):
        self._process = server.record_monitor(CHANNELS)
        self._changed = threading.Condition()
        self._last_loud = 0.0
        self._listening_since = None
        self._first_loud = None
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        fd = self._process.stdout.fileno()
        odd_byte = b""
        while data := os.read(fd, 4096):
            now = time.monotonic()
            data = odd_byte + data
            odd_byte = data[len(data) & ~1:]
            samples = array.array("h", data[:len(data) & ~1])
            if samples and max(max(samples), -min(samples)) >= LOUD_SAMPLE:
                self._heard(now)

    def _heard(self, now):
        with self._changed:
            self._last_loud = now
            if self._listening_since is not None and self._first_loud is None:
                self._first_loud = now
                self._changed.notify_all()

    def wait_quiet(self):
        """Waits until the last player has died away, so its tail is not taken for the next."""
        wait_until(lambda: time.monotonic() - self._last_loud >= QUIET_BEFORE_RUN,
                   STARTUP_TIMEOUT, step=0.05, what="the sink to go quiet",
                   process=self._process)

    def listen(self):
        """Starts a measurement; returns its start time."""
        with self._changed:
            self._listening_since = time.monotonic()
            self._first_loud = None
            return self._listening_since

    def first_loud(self, timeout):
        with self._changed:
            self._changed.wait_for(lambda: self._first_loud is not None, timeout)
            self._listening_since = None
            return self._first_loud

    def heard_since(self, moment):
        with self._changed:
            return self._last_loud >= moment


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def start_pulseaudio(children, work):
    """The private daemon with the measured sink and a spare one, and the environment of its
    clients, each given a home and a runtime folder of their own."""
    server = children.own(SoundServer(sinks=("nullsink", SPARE_SINK), parent=work))
    home = work / "home"
    runtime = work / "runtime"
    for folder in (home, runtime):
        folder.mkdir(mode=0o700)
    return server, dict(os.environ, HOME=str(home), XDG_RUNTIME_DIR=str(runtime), **server.env())


def icecast_config(work, port, password):
    # New listeners get a burst of recent audio, as from a public station's server. As root,
    # Icecast refuses to run unless it drops to its own user, who must write the logs.
    as_root = os.geteuid() == 0
    change_owner = ("<changeowner><user>icecast2</user><group>icecast</group></changeowner>"
                    if as_root else "")
    return f"""<icecast>
  <hostname>127.0.0.1</hostname>
  <limits><burst-on-connect>1</burst-on-connect><burst-size>65535</burst-size></limits>
  <authentication>
    <source-password>{password}</source-password><relay-password>{password}</relay-password>
    <admin-user>admin</admin-user><admin-password>{password}</admin-password>
  </authentication>
  <listen-socket><port>{port}</port><bind-address>127.0.0.1</bind-address></listen-socket>
  <paths>
    <basedir>{work}</basedir><logdir>{work / "icecast-log"}</logdir>
    <webroot>/usr/share/icecast2/web</webroot><adminroot>/usr/share/icecast2/admin</adminroot>
  </paths>
  <logging>
    <accesslog>access.log</accesslog><errorlog>error.log</errorlog><loglevel>2</loglevel>
  </logging>
  <security><chroot>0</chroot>{change_owner}</security>
</icecast>
"""


def mount_status(port, mount):
    """The HTTP status of the mount, None while the server does not answer."""
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=2)
    try:
        connection.request("GET", mount)
        return connection.getresponse().status
    except OSError:
        return None
    finally:
        connection.close()


class Station:
    """Icecast on 127.0.0.1 with a tone source on one mount; the source can go off the air and
    come back, as a station's does."""

    def __init__(self, children, work, port=None, mount=MOUNT):
        self.children, self.work = children, work
        self.port, self.mount = port or free_port(), mount
        self.password = secrets.token_hex(8)
        self.url = f"http://127.0.0.1:{self.port}{mount}"
        log_dir = work / "icecast-log"
        log_dir.mkdir()
        if os.geteuid() == 0:
            work.chmod(0o755)
            shutil.chown(log_dir, "icecast2", "icecast")
        config = work / "icecast.xml"
        config.write_text(icecast_config(work, self.port, self.password))
        server = children.start(["icecast2", "-c", str(config)], log=work / "icecast.log")
        wait_until(lambda: self.status() is not None, STARTUP_TIMEOUT, what="Icecast",
                   process=server)
        self.source = None
        self.start_source()
        time.sleep(STATION_WARM_UP)

    def status(self):
        return mount_status(self.port, self.mount)

    def start_source(self):
        """Puts the tone on the air; returns once listeners can have it."""
        self.source = self.children.start(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-re",
             "-f", "lavfi", "-i", f"aevalsrc={TONES}:s={SAMPLE_RATE}",
             "-c:a", "libmp3lame", "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
             f"icecast://source:{self.password}@127.0.0.1:{self.port}{self.mount}"],
            log=self.work / "source.log")
        wait_until(lambda: self.status() == 200, STARTUP_TIMEOUT, what="the station's mount",
                   process=self.source)

    def stop_source(self):
        """Takes the station off the air: its listeners are dropped and the mount is gone."""
        stop(self.source)
        wait_until(lambda: self.status() != 200, STARTUP_TIMEOUT, what="the mount to go")


def cpu_seconds(pid):
    """CPU time of all the process's threads, to the nanosecond (the clock ticks of
    /proc/PID/stat are too coarse for a program that should use well under 1 %)."""
    total = 0
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            total += int((task / "schedstat").read_text().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass  # a thread that ended meanwhile
    return total / 1e9


def parse_figures(text):
    figures = {}
    for line in text.splitlines():
        name, _, value = line.partition(" ")
        figures[name] = value
    return figures


def reap_with_usage(process, timeout):
    """Waits for the process and returns its resource usage; it is killed when late."""
    deadline = time.monotonic() + timeout
    while True:
        pid, status, usage = os.wait4(process.pid, os.WNOHANG)
        if pid:
            process.returncode = os.waitstatus_to_exitcode(status)
            return usage
        if time.monotonic() > deadline:
            process.kill()
        time.sleep(0.05)


def show_logs(work):
    for log in sorted(work.rglob("*.log")):
        lines = log.read_text(errors="replace").splitlines()[-LOG_LINES_SHOWN:]
        if lines:
            print(f"--- {log.relative_to(work)}", *lines, sep="\n", file=sys.stderr)

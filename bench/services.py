"""What the benchmarks share: the services they start on this machine alone (a private
PulseAudio daemon with null sinks and a recorder on the monitor, a private Icecast station
playing something like music on loopback, a private Xvfb), the processes they started, stopped
again by PID, what the measured processes cost (CPU time, memory, per thread) and the figures
the measured programs print. The display, the sound server, the waits and the settings file are
tests/environment.py's, as the system tests use them; the benchmarks take them from here."""

import array
import collections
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
# Something like music rather than a steady tone, so that the spectrum the players draw changes
# all the time, as on a station, and the decoder meets changing frames: in each channel a tune
# of four notes a second (another in the other channel, so that the stereo is real), a low drum
# on the beat and a burst of noise of its own off the beat.
TUNE = "0.18*sin(2*PI*{base}*pow(2,mod(floor(4*t)*{step},12)/12)*t)"
DRUM = "0.25*sin(2*PI*55*t)*exp(-8*mod(t,0.5))"
HAT = "0.12*(2*random({seed})-1)*exp(-12*mod(t+0.25,0.5))"
SIGNAL = "|".join(f"{TUNE.format(base=base, step=step)}+{DRUM}+{HAT.format(seed=seed)}"
                  for base, step, seed in ((220, 5, 0), (330, 7, 1)))
SAMPLE_RATE = 44100
CHANNELS = 2
# Far below the tune's own level (its peaks alone reach about 5900, the whole signal's about
# 13000) yet far above a decoder's fade-in; an idle sink is exact zeros.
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
    """Icecast on 127.0.0.1 with a music-like source on one mount; the source can go off the air
    and come back, as a station's does."""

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
        """Puts the signal on the air; returns once listeners can have it."""
        self.source = self.children.start(
            ["ffmpeg", "-nostdin", "-loglevel", "error", "-re",
             "-f", "lavfi", "-i", f"aevalsrc=exprs='{SIGNAL}':s={SAMPLE_RATE}",
             "-c:a", "libmp3lame", "-b:a", "128k", "-content_type", "audio/mpeg", "-f", "mp3",
             f"icecast://source:{self.password}@127.0.0.1:{self.port}{self.mount}"],
            log=self.work / "source.log")
        wait_until(lambda: self.status() == 200, STARTUP_TIMEOUT, what="the station's mount",
                   process=self.source)

    def stop_source(self):
        """Takes the station off the air: its listeners are dropped and the mount is gone."""
        stop(self.source)
        wait_until(lambda: self.status() != 200, STARTUP_TIMEOUT, what="the mount to go")


# How often a watched process's threads are read: one that ends meanwhile loses at most this
# much of its time.
WATCH_STEP = 0.25

ThreadReading = collections.namedtuple("ThreadReading", "name cpu runs")
ThreadUse = collections.namedtuple("ThreadUse", "pid tid name cpu wakeups")


def tasks(pid):
    """The /proc folders of the process's threads; none once it has ended."""
    try:
        return list(Path(f"/proc/{pid}/task").iterdir())
    except (FileNotFoundError, ProcessLookupError):
        return []


def process_tree(pid):
    """The process and every process it started that still runs, and theirs: a player that
    hands its work to a helper pays for the helper too."""
    found, pending = [], [pid]
    while pending:
        member = pending.pop()
        found.append(member)
        for task in tasks(member):
            try:
                pending += [int(child) for child in (task / "children").read_text().split()]
            except (FileNotFoundError, ProcessLookupError):
                pass  # a thread that ended meanwhile
    return found


def read_threads(pid):
    """{(pid, tid): ThreadReading} for every thread of the process and of its helpers: its
    name, its CPU time (s) to the nanosecond (the clock ticks of /proc/PID/stat are too coarse
    for a program that should use well under 1 %) and how many times it was put on a CPU, each
    time after a wake-up or after making way for another thread."""
    readings = {}
    for member in process_tree(pid):
        for task in tasks(member):
            try:
                cpu, _, runs = (task / "schedstat").read_text().split()
                name = (task / "comm").read_text().strip()
            except (FileNotFoundError, ProcessLookupError):
                continue
            readings[(member, int(task.name))] = ThreadReading(name, int(cpu) / 1e9, int(runs))
    return readings


def watch(pid, seconds):
    """What the process and its helpers use over `seconds` from now: their CPU share of one core
    (%), and per thread its share and wake-ups per second, busiest first. Threads are read
    every WATCH_STEP, so that one that ends meanwhile still counts up to its last reading, and
    one that starts counts from nothing."""
    first = read_threads(pid)
    last = dict(first)
    started = time.monotonic()
    while (left := started + seconds - time.monotonic()) > 0:
        time.sleep(min(WATCH_STEP, left))
        for key, reading in read_threads(pid).items():
            first.setdefault(key, ThreadReading(reading.name, 0.0, 0))
            last[key] = reading
    elapsed = time.monotonic() - started
    threads = sorted((ThreadUse(*key, reading.name,
                                100 * (reading.cpu - first[key].cpu) / elapsed,
                                (reading.runs - first[key].runs) / elapsed)
                      for key, reading in last.items()),
                     key=lambda thread: -thread.cpu)
    return sum(thread.cpu for thread in threads), threads


def cpu_share(pid, seconds):
    """The CPU share of one core (%) the process and its helpers use over `seconds` from now."""
    return watch(pid, seconds)[0]


def pss(pid):
    """The process's proportional set size (KiB): its own pages and its share of those it has
    in common with other processes, such as libraries, so that the sizes of several processes
    add up."""
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1])
    raise ServiceError(f"process {pid} shows no Pss")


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
        show_log(log, work)


def show_log(log, work):
    """The end of a log, named from the work folder."""
    lines = log.read_text(errors="replace").splitlines()[-LOG_LINES_SHOWN:]
    if lines:
        print(f"--- {log.relative_to(work)}", *lines, sep="\n", file=sys.stderr)

"""The world the system tests and the benchmarks run the player in, private to each run and
all on this machine: an X server of its own (Xvfb, with openbox when a window manager is
wanted), a PulseAudio daemon whose only outputs are null sinks, with a recorder on the default
sink's monitor, and a mount and network namespace in which station hosts resolve to loopback.
Beside the services, what both sides need alike: one way to wait for a condition, the figures
of /proc/PID/status, and the player's settings file. Each service stops what it started when
it is closed; run as a script, this file is the holder of a private network."""

import collections
import os
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

REPOSITORY = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
# The loopback stream server that stands in for a station, also a hostile one.
ICY_SERVER = os.path.join(REPOSITORY, "tests", "integration", "icy_server.py")
STOP_TIMEOUT = 5.0
START_TIMEOUT = 10.0
PATH = os.environ.get("PATH", "/usr/bin:/bin")


class ServiceError(AssertionError):
    """A service that did not come up, or a condition that did not come in time. An
    AssertionError, so that a test reports it as a failure of what it waited for."""


def wait_until(condition, timeout=START_TIMEOUT, step=0.02, what="condition", process=None):
    """Polls until condition() returns something true, and returns it. Raises ServiceError
    naming `what` when the time runs out, or at once when `process`, the one that was to bring
    the condition about, has ended."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if process is not None and process.poll() is not None:
            raise ServiceError(f"{what}: its process ended with {process.returncode}")
        if time.monotonic() > deadline:
            raise ServiceError(f"timed out after {timeout} s waiting for {what}")
        time.sleep(step)


def stop(process, timeout=STOP_TIMEOUT):
    """Ends a process we started, asked first and killed when it does not go in time."""
    if process is None or process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def status_field(pid, field):
    """A number of /proc/PID/status: sizes such as VmRSS and VmHWM in KiB, or a PID such as
    TracerPid. A field the process does not show (a process that has ended shows no sizes)
    raises ServiceError rather than read as a harmless 0."""
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            if name == field:
                return int(value.split()[0])
    raise ServiceError(f"process {pid} shows no {field}")


class Xvfb:
    """An X server on a display number it picks itself; with tcp, clients may also reach it
    as tcp_name, through the loopback network."""

    def __init__(self, size="1024x768x24", tcp=False):
        self.window_manager = None
        read_end, write_end = os.pipe()
        # Without -noreset the server resets when its last client leaves and refuses the next
        # one for a moment: a program started again right after one ended could not connect.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size,
             "-listen" if tcp else "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        os.close(write_end)
        try:
            self.name = ":" + self._read_number(read_end)
        except BaseException:
            self.close()
            raise
        finally:
            os.close(read_end)
        self.tcp_name = "127.0.0.1" + self.name

    def _read_number(self, fd):
        text = b""
        while not text.endswith(b"\n"):
            if not select.select([fd], [], [], START_TIMEOUT)[0]:
                raise ServiceError("Xvfb did not report its display")
            chunk = os.read(fd, 16)
            if not chunk:
                raise ServiceError("Xvfb ended before reporting its display")
            text += chunk
        return text.decode().strip()

    def env(self):
        return {"DISPLAY": self.name, "PATH": PATH}

    def start_window_manager(self):
        self.window_manager = subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env(), stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(self._window_manager_ready, what="openbox", process=self.window_manager)

    def _window_manager_ready(self):
        answer = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                                capture_output=True, text=True)
        return "window id" in answer.stdout

    def close(self):
        for process in (self.window_manager, self.process):
            stop(process)


class SoundServer:
    """A private PulseAudio daemon whose only outputs are null sinks, the first of them the
    default sink and its monitor the default source. Its clients find it through env() and
    never start a daemon of their own, not even when this one is gone."""

    RATE = 44100
    # Without a fast reader on its monitor, an idle null sink renders in 2 s blocks.
    MONITOR_LATENCY_MS = 10

    def __init__(self, sinks=("nullsink",), parent=None):
        self.folder = tempfile.mkdtemp(prefix="vexa-pulse-", dir=parent)
        self.sink = sinks[0]
        self.socket = os.path.join(self.folder, "native")
        self.recorders = []
        script = os.path.join(self.folder, "null.pa")
        with open(script, "w") as f:
            f.write(f"load-module module-native-protocol-unix auth-anonymous=1 "
                    f"socket={self.socket}\n")
            f.writelines(f"load-module module-null-sink sink_name={sink}\n" for sink in sinks)
            f.write(f"set-default-sink {self.sink}\nset-default-source {self.sink}.monitor\n")
        self.client_config = os.path.join(self.folder, "client.conf")
        with open(self.client_config, "w") as f:
            f.write("autospawn = no\n")
        own = {"HOME": os.path.join(self.folder, "home"),
               "XDG_RUNTIME_DIR": os.path.join(self.folder, "runtime"), "PATH": PATH}
        for folder in (own["HOME"], own["XDG_RUNTIME_DIR"]):
            os.mkdir(folder, 0o700)
        with open(os.path.join(self.folder, "pulseaudio.log"), "wb") as log:
            self.daemon = subprocess.Popen(
                ["pulseaudio", "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                 "--disallow-exit", "--log-target=stderr"],
                env=own, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT)
        ask = dict(own, **self.env())
        try:
            wait_until(lambda: subprocess.run(["pactl", "info"], env=ask,
                                              capture_output=True).returncode == 0,
                       what="PulseAudio", process=self.daemon)
        except BaseException:
            self.close()
            raise

    def env(self):
        """What a client's environment needs to play here."""
        return {"PULSE_SERVER": f"unix:{self.socket}", "PULSE_CLIENTCONFIG": self.client_config}

    def pactl(self, *args):
        """Runs a pactl command against this server, which must succeed; returns its output."""
        return subprocess.run(["pactl", *args], env=dict(self.env(), PATH=PATH), check=True,
                              capture_output=True, text=True).stdout

    def record_monitor(self, channels, output=None):
        """Starts recording the default sink's monitor as raw signed 16-bit samples at RATE:
        into the file `output`, once it is there, or else to the process's stdout pipe. The
        recorder stops with the server."""
        args = ["parec", f"--latency-msec={self.MONITOR_LATENCY_MS}", "-d", f"{self.sink}.monitor",
                "--format=s16le", f"--rate={self.RATE}", f"--channels={channels}", "--raw"]
        recorder = subprocess.Popen(
            args + ([output] if output else []), env=dict(self.env(), PATH=PATH),
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL if output else subprocess.PIPE,
            stderr=subprocess.DEVNULL)
        self.recorders.append(recorder)
        if output:
            wait_until(lambda: os.path.exists(output), what="the monitor recording",
                       process=recorder)
        return recorder

    def close(self):
        for process in self.recorders + [self.daemon]:
            stop(process)
        shutil.rmtree(self.folder, ignore_errors=True)


class SessionBus:
    """A private D-Bus session bus. It listens on a socket file: an abstract socket would not
    reach a client inside a private network."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="vexa-bus-")
        self.address = f"unix:path={os.path.join(self.folder, 'bus')}"
        self.daemon = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--address={self.address}"],
            env={"PATH": PATH}, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL)
        try:
            wait_until(lambda: os.path.exists(os.path.join(self.folder, "bus")),
                       what="the session bus", process=self.daemon)
        except BaseException:
            self.close()
            raise

    def env(self):
        """What a client's environment needs to be on this bus."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def close(self):
        stop(self.daemon)
        shutil.rmtree(self.folder, ignore_errors=True)


class PrivateNetwork:
    """A private mount and network namespace in which the given hosts resolve to 127.0.0.1 and
    loopback is the whole network: built-in stations can be served there, on their own ports,
    without the internet. Needs root. With small_buffers, its TCP buffers are a few seconds of a
    station, as between a listener and a server far away: a listener that stops reading stalls
    the server soon, where loopback's megabytes would hide it for minutes."""

    def __init__(self, hosts, small_buffers=False):
        self.folder = tempfile.mkdtemp(prefix="vexa-net-")
        ready = os.path.join(self.folder, "ready")
        env = dict(os.environ, VEXA_SMALL_TCP_BUFFERS="1" if small_buffers else "")
        self.holder = subprocess.Popen(
            ["unshare", "--mount", "--net", sys.executable, os.path.abspath(__file__),
             self.folder, *hosts], stdin=subprocess.DEVNULL, env=env)
        try:
            wait_until(lambda: os.path.exists(ready), what="the private network",
                       process=self.holder)
        except BaseException:
            self.close()
            raise

    def command(self, args, cwd="/"):
        """The command line that runs args inside. Entering a mount namespace starts in its
        root: the working folder is named again."""
        return (["nsenter", "-t", str(self.holder.pid), "--mount", "--net", f"--wd={cwd}", "--"] +
                list(args))

    def close(self):
        stop(self.holder)
        shutil.rmtree(self.folder, ignore_errors=True)


def make_hosts_local(hosts, folder):
    """For a process that has just entered a mount and network namespace of its own: the hosts
    resolve to 127.0.0.1 there, through a hosts file kept in `folder`, and loopback is up."""
    hosts_file = os.path.join(folder, "hosts")
    with open(hosts_file, "w") as f:
        f.writelines(f"127.0.0.1 {host}\n" for host in ("localhost", *hosts))
    subprocess.run(["mount", "--bind", hosts_file, "/etc/hosts"], check=True)
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    if os.environ.get("VEXA_SMALL_TCP_BUFFERS"):
        for name in ("tcp_rmem", "tcp_wmem"):
            with open(f"/proc/sys/net/ipv4/{name}", "w") as f:
                f.write("4096 16384 16384")


Settings = collections.namedtuple("Settings", "station x y folder entries volume")


def write_settings(folder, station, volume, x=0, y=0, files=()):
    """A config.txt in `folder` as the player writes it: the station's item, the window's
    place, no folder of last files, the files (each under its base name) and the volume."""
    entries = b"".join(os.path.basename(path).encode() + b"\r\n" + path.encode() + b"\r\n"
                       for path in files)
    with open(os.path.join(folder, "config.txt"), "wb") as f:
        f.write(struct.pack("<iii", station, x, y) + b"\r\n" + struct.pack("<i", len(files)) +
                entries + struct.pack("<i", volume))


def read_settings(folder):
    """The config.txt in `folder` as Settings, entries as (name, path) pairs; a file that ends
    early raises."""
    with open(os.path.join(folder, "config.txt"), "rb") as f:
        data = f.read()
    station, x, y = struct.unpack_from("<iii", data)
    mp3_folder, at = _read_line(data, 12)
    count = struct.unpack_from("<i", data, at)[0]
    at += 4
    entries = []
    for _ in range(count):
        name, at = _read_line(data, at)
        path, at = _read_line(data, at)
        entries.append((name, path))
    return Settings(station, x, y, mp3_folder, entries, struct.unpack_from("<i", data, at)[0])


def _read_line(data, at):
    end = data.index(b"\r\n", at)
    return data[at:end].decode(), end + 2


def _hold_private_network(folder, hosts):
    """The holder of a PrivateNetwork: sets the namespace up, says so, and keeps it alive until
    it is ended."""
    make_hosts_local(hosts, folder)
    open(os.path.join(folder, "ready"), "w").close()
    while True:
        signal.pause()


if __name__ == "__main__":
    _hold_private_network(sys.argv[1], sys.argv[2:])

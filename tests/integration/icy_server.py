#!/usr/bin/env python3
"""A small loopback stream server for the audio engine's tests, in the manner of an Icecast
mount: a burst of MP3 data that starts in the middle of a frame, then a steady pace, with ICY
titles when the client asks for them. Paths:

  /, /stream, /latin1, /utf8, /quote  the MP3 loop; the last three carry a title
  /drop                             sends about 40 KB, drops the connection, then refuses
                                    every connection for --outage seconds
  /stall                            accepts and never answers
  /hang                             sends about 40 KB, then nothing more, keeping the connection
  /list.pls, /list.m3u              playlists whose first entry is /latin1
  /tune                             the .pls playlist under an address that does not say so
  /moved                            a redirection to /utf8
  /live.m3u8                        a live HLS playlist of three segments, /segment0.mp3 ...,
                                    each the whole MP3 file

Hostile paths, each as a bad or dead server would answer:

  /trickle-headers                  the status line and headers at one byte a second
  /trickle-body                     audio headers, then the body at one byte a second
  /page                             an HTML page without a length, then the connection closes
  /gzip-zeros                       "audio" whose gzip body inflates to endless zeros
  /huge.m3u8                        a live HLS playlist of 300,000 segments
  /file-entry.pls?target=PATH       a playlist whose entry is file://PATH
  /listen-entry.m3u?port=N          a playlist whose entry would listen on tcp port N

With --shared-clock the loop runs on the server's clock, as a live broadcast does: a new
listener gets the burst of the last moments, then what plays now. Without it every listener
starts at the beginning of the file.

With --drop-idle SECONDS a listener that takes nothing for that long is dropped, as public
servers do, and "DROPPED path n" is logged.

With --title-file, /stream carries a title too: the file's content (UTF-8) as it is when each
metadata block goes out, so that a test changes the title by writing the file; none while the
file is missing. With --tls-cert and --tls-key it speaks HTTPS; with --stall every path stalls; with
--hostile NAME (a hostile path without its slash) every path answers as that one.

Every connection is logged to --log as "OPEN path n" and "CLOSE path n". The chosen port is
written to --port-file once the server listens."""

import argparse
import os
import urllib.parse
import zlib
import select
import socket
import ssl
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

META_INTERVAL = 8000
BURST = 32768
CHUNK = 1600
TITLES = {
    "/latin1": "Café Olé".encode("latin-1"),
    "/utf8": "Ünïcödé ✓".encode("utf-8"),
    "/quote": "Rock';n roll".encode("utf-8"),
}


class State:
    def __init__(self, mp3, log, rate, outage):
        self.mp3 = mp3
        self.log_path = log
        self.rate = rate
        self.outage = outage
        self.refuse_until = 0.0
        self.stall = False
        self.hostile = None
        self.entry_target = "/etc/hostname"
        self.title_file = None
        self.drop_idle = None
        self.shared_clock = False
        self.started = time.monotonic()
        self.lock = threading.Lock()
        self.count = 0

    def log(self, line):
        with self.lock, open(self.log_path, "a") as log:
            log.write(line + "\n")

    def title(self, path):
        if path == "/stream" and self.title_file:
            try:
                with open(self.title_file, "rb") as f:
                    return f.read()
            except FileNotFoundError:
                return None
        return TITLES.get(path)

    def next_id(self):
        with self.lock:
            self.count += 1
            return self.count


def metadata_block(title):
    if title is None:
        return b"\0"
    text = b"StreamTitle='" + title + b"';StreamUrl='';"
    padded = text + b"\0" * (-len(text) % 16)
    return bytes([len(padded) // 16]) + padded


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def do_GET(self):
        state = self.server.state
        path = self.path.split("?")[0]
        if path == "/":
            path = "/stream"
        if path == "/drop" and time.monotonic() < state.refuse_until:
            self.send_error(503)
            return
        ident = state.next_id()
        state.log(f"OPEN {path} {ident}")
        try:
            if state.drop_idle:
                self.connection.settimeout(state.drop_idle)
            self.serve(path, state)
        except (BrokenPipeError, ConnectionResetError):
            pass
        except TimeoutError:
            state.log(f"DROPPED {path} {ident}")
        finally:
            state.log(f"CLOSE {path} {ident}")

    def serve(self, path, state):
        if path == "/stall" or state.stall:
            while True:
                time.sleep(1)
        if state.hostile:
            path = "/" + state.hostile
        if path in HOSTILE:
            HOSTILE[path](self, urllib.parse.parse_qs(urllib.parse.urlsplit(self.path).query))
            return
        base = f"http://127.0.0.1:{self.server.server_port}"
        if path == "/moved":
            self.send_response(302)
            self.send_header("Location", f"{base}/utf8")
            self.end_headers()
        elif path in ("/list.pls", "/tune"):
            self.send_text("audio/x-scpls",
                           f"[playlist]\nNumberOfEntries=1\nFile1={base}/latin1\nTitle1=x\n")
        elif path == "/live.m3u8":
            self.send_text("application/vnd.apple.mpegurl",
                           "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n"
                           "#EXT-X-MEDIA-SEQUENCE:0\n" +
                           "".join(f"#EXTINF:2.0,\n{base}/segment{n}.mp3\n" for n in range(3)))
        elif path.startswith("/segment") and path.endswith(".mp3"):
            self.send_response(200)
            self.send_header("Content-Type", "audio/mpeg")
            self.send_header("Content-Length", str(len(state.mp3)))
            self.end_headers()
            self.wfile.write(state.mp3)
        elif path == "/list.m3u":
            self.send_text("audio/x-mpegurl", f"#EXTM3U\n#EXTINF:-1,x\n{base}/latin1\n")
        elif path in ("/stream", "/drop", "/hang") or path in TITLES:
            self.stream(path, state)
        else:
            self.send_error(404)

    def send_text(self, content_type, text):
        body = text.encode()
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def stream(self, path, state):
        with_metadata = self.headers.get("Icy-MetaData") == "1"
        self.send_response(200)
        self.send_header("Content-Type", "audio/mpeg")
        self.send_header("icy-name", "Vexa test")
        if with_metadata:
            self.send_header("icy-metaint", str(META_INTERVAL))
        self.end_headers()
        data = self.mp3_bytes(state, limit=40000 if path in ("/drop", "/hang") else None)
        sent = 0
        until_meta = META_INTERVAL
        for chunk in data:
            while chunk:
                piece = chunk[:until_meta] if with_metadata else chunk
                self.wfile.write(piece)
                chunk = chunk[len(piece):]
                until_meta -= len(piece)
                if with_metadata and until_meta == 0:
                    self.wfile.write(metadata_block(state.title(path)))
                    until_meta = META_INTERVAL
            sent += CHUNK
            if sent > BURST:
                time.sleep(CHUNK / state.rate)
        if path == "/drop":
            state.refuse_until = time.monotonic() + state.outage
            self.connection.shutdown(socket.SHUT_RDWR)
        while path == "/hang":  # until the client goes away
            readable, _, _ = select.select([self.connection], [], [], 1)
            if readable and not self.connection.recv(1):
                break

    def mp3_bytes(self, state, limit):
        """The file in a loop, in chunks, starting 101 bytes in (mid-frame), or on the shared
        clock a burst before what plays now."""
        position = 101
        if state.shared_clock:
            played = int((time.monotonic() - state.started) * state.rate) - BURST
            position = max(played, 0) % len(state.mp3)
        total = 0
        while limit is None or total < limit:
            chunk = state.mp3[position:position + CHUNK]
            position += len(chunk)
            if position >= len(state.mp3):
                position = 0
            total += len(chunk)
            if chunk:
                yield chunk


def trickle(handler, data):
    for byte in data:
        handler.wfile.write(bytes([byte]))
        handler.wfile.flush()
        time.sleep(1)


def trickle_headers(handler, query):
    trickle(handler, b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n" + b"X-Slow: yes\r\n" * 100)


def trickle_body(handler, query):
    handler.send_response(200)
    handler.send_header("Content-Type", "audio/mpeg")
    handler.end_headers()
    trickle(handler, handler.server.state.mp3)


def page(handler, query):
    handler.send_response(200)
    handler.send_header("Content-Type", "text/html")
    handler.send_header("Connection", "close")
    handler.end_headers()
    handler.wfile.write(b"<html><body>This mount is gone.</body></html>\n")
    handler.close_connection = True


def gzip_zeros(handler, query):
    handler.send_response(200)
    handler.send_header("Content-Type", "audio/mpeg")
    handler.send_header("Content-Encoding", "gzip")
    handler.end_headers()
    packer = zlib.compressobj(9, zlib.DEFLATED, 31)
    zeros = bytes(1 << 20)
    while True:
        handler.wfile.write(packer.compress(zeros))


def huge_hls(handler, query):
    lines = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:10", "#EXT-X-MEDIA-SEQUENCE:0"]
    for n in range(300000):
        lines += ["#EXTINF:10.0,", f"segment{n}.mp3"]
    handler.send_text("application/vnd.apple.mpegurl", "\n".join(lines) + "\n")


def file_entry(handler, query):
    target = query.get("target", [handler.server.state.entry_target])[0]
    handler.send_text("audio/x-scpls", f"[playlist]\nNumberOfEntries=1\nFile1=file://{target}\n")


def listen_entry(handler, query):
    port = query.get("port", ["4444"])[0]
    handler.send_text("audio/x-mpegurl", f"tcp://127.0.0.1:{port}?listen=1\n")


HOSTILE = {
    "/trickle-headers": trickle_headers,
    "/trickle-body": trickle_body,
    "/page": page,
    "/gzip-zeros": gzip_zeros,
    "/huge.m3u8": huge_hls,
    "/file-entry.pls": file_entry,
    "/listen-entry.m3u": listen_entry,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--mp3", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--port", type=int, default=0, help="0 picks a free one")
    parser.add_argument("--rate", type=int, default=16000, help="bytes per second after the burst")
    parser.add_argument("--outage", type=float, default=3.0)
    parser.add_argument("--stall", action="store_true")
    parser.add_argument("--hostile", choices=[name[1:] for name in HOSTILE])
    parser.add_argument("--entry-target", default="/etc/hostname",
                        help="the local file /file-entry.pls names")
    parser.add_argument("--title-file")
    parser.add_argument("--drop-idle", type=float)
    parser.add_argument("--shared-clock", action="store_true")
    parser.add_argument("--tls-cert")
    parser.add_argument("--tls-key")
    args = parser.parse_args()
    with open(args.mp3, "rb") as f:
        mp3 = f.read()
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.state = State(mp3, args.log, args.rate, args.outage)
    server.state.stall = args.stall
    server.state.hostile = args.hostile
    server.state.entry_target = args.entry_target
    server.state.title_file = args.title_file
    server.state.drop_idle = args.drop_idle
    server.state.shared_clock = args.shared_clock
    if args.tls_cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.tls_cert, args.tls_key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_port))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()

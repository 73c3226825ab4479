#!/usr/bin/env python3
"""A demo TV listing site on the loopback interface, for the tests and for
running the program without a real listing site.

It answers "/areachange/areaselect.php3" (the region page) and
"/program/gridNormal.php" (the programme grid with its station selector) with
EUC-JP pages, and can be told to misbehave in the ways a real site does.
Python 3 standard library only.  See README.md next to this file.
"""

import argparse
import base64
import copy
import hashlib
import json
import os
import secrets
import signal
import socket
import struct
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

# Keep the source tree free of bytecode caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import listings  # noqa: E402
import pages  # noqa: E402

REGION_PATH = "/areachange/areaselect.php3"
FAIL_MODES = ("500", "404", "reset", "close", "mid-body", "no-markers")
REASONS = {200: "OK", 301: "Moved Permanently", 302: "Found", 303: "See Other",
           307: "Temporary Redirect", 308: "Permanent Redirect", 401: "Unauthorized",
           403: "Forbidden", 404: "Not Found", 500: "Internal Server Error", 503: "Service Unavailable"}
REDIRECT_STATUSES = (301, 302, 303, 307, 308)
# Redirect hops go through "/hop/<n>/<the path asked for>".
HOP_PREFIX = "/hop/"
# What an endless answer repeats: page text without any marker.
ENDLESS_PIECE = ("<TR><TD>番組表 ﾊﾞﾝｸﾞﾐﾋｮｳ endless</TD></TR>\n" * 512).encode("euc_jp")


class Settings:
    """What the site does; changed from the command line or through /__control."""

    NAMES = ("fail_first", "fail_with", "status", "status_with_page", "delay", "trickle",
             "close_mid_body", "short_body", "silent", "stall_mid_body", "endless",
             "redirect", "redirect_loop", "redirect_status", "redirect_absolute",
             "no_markers", "auth", "user", "password", "realm", "no_content_length",
             "keep_alive")

    def __init__(self, args):
        for name in self.NAMES:
            setattr(self, name, getattr(args, name))

    def set(self, name, text):
        if name not in self.NAMES:
            raise ValueError(f"unknown setting {name}")
        current = getattr(self, name)
        if isinstance(current, bool):
            value = text.lower() in ("1", "true", "yes", "on")
        elif isinstance(current, int):
            value = int(text)
        elif isinstance(current, float):
            value = float(text)
        elif name == "auth":
            value = text or None
        else:
            value = text
        if name == "fail_with" and value not in FAIL_MODES:
            raise ValueError(f"fail_with must be one of {', '.join(FAIL_MODES)}")
        if name == "auth" and value not in (None, "basic", "digest"):
            raise ValueError("auth must be basic, digest or empty")
        if name == "status" and value != 0 and not 100 <= value <= 599:
            raise ValueError("status must be 0 or 100 to 599")
        if name == "redirect_status" and value not in REDIRECT_STATUSES:
            raise ValueError("redirect_status must be one of 301, 302, 303, 307, 308")
        if name in ("redirect", "short_body") and value < (0 if name == "redirect" else -1):
            raise ValueError(f"{name} out of range")
        setattr(self, name, value)

    def as_dict(self):
        return {name: getattr(self, name) for name in self.NAMES}


class Site(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, settings, log_path, verbose):
        super().__init__(address, Handler)
        self.settings = settings
        self.log_path = log_path
        self.verbose = verbose
        self.lock = threading.Lock()
        self.count = 0
        self.heads = []
        self.nonces = set()
        # Set when the site stops, so that held connections let go.
        self.stopping = threading.Event()

    def count_request(self, handler):
        """Counts a site request and gives its number, one-based."""
        line = handler.requestline
        head = line + "\r\n" + "".join(f"{k}: {v}\r\n" for k, v in handler.headers.items())
        with self.lock:
            self.count += 1
            self.heads.append(head)
            number = self.count
            if self.log_path:
                with open(self.log_path, "a", encoding="latin-1", newline="") as log:
                    log.write(line + "\n")
        return number

    def reset(self):
        with self.lock:
            self.count = 0
            self.heads = []


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DemoListing/1.0"

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("demosite: " + (fmt % args) + "\n")

    # -- control paths: not counted -----------------------------------------

    def _control(self, url):
        site = self.server
        if url.path == "/__stats":
            with site.lock:
                data = {"requests": site.count, "heads": list(site.heads),
                        "settings": site.settings.as_dict()}
            return self._send_json(200, data)
        if url.path == "/__reset":
            site.reset()
            return self._send_json(200, {"requests": 0})
        if url.path == "/__control":
            changes = urllib.parse.parse_qsl(url.query, keep_blank_values=True)
            try:
                # All or nothing: try the changes on a copy first.
                trial = copy.copy(site.settings)
                for name, value in changes:
                    trial.set(name, value)
            except ValueError as error:
                return self._send_json(400, {"error": str(error)})
            for name, value in changes:
                site.settings.set(name, value)
            return self._send_json(200, site.settings.as_dict())
        return self._send_json(404, {"error": "unknown control path"})

    def _send_json(self, status, data):
        body = json.dumps(data, ensure_ascii=False, indent=1).encode("utf-8")
        self._send(status, body, "application/json; charset=UTF-8", close=True)

    # -- the site -------------------------------------------------------------

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path.startswith("/__"):
            return self._control(url)
        number = self.server.count_request(self)
        s = self.server.settings
        if s.delay > 0:
            time.sleep(s.delay)
        if s.silent:
            return self._hold()
        if not self._authorised(s):
            return
        url, hop = _strip_hop(url)
        if s.redirect_loop or hop < s.redirect:
            return self._redirect(s, url, hop)
        fault = s.fail_with if number <= s.fail_first else None
        if fault == "reset":
            return self._reset()
        if fault == "close":
            self.close_connection = True
            return
        if fault in ("500", "404"):
            return self._error(int(fault))
        if s.status and s.status != 200 and not s.status_with_page:
            return self._error(s.status)
        if s.endless:
            return self._endless()
        markers = not (s.no_markers or fault == "no-markers")
        query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        if url.path == REGION_PATH:
            text = pages.region_page(markers)
        elif url.path == pages.GRID_PATH:
            try:
                page = int(query.get("page", "1"))
            except ValueError:
                page = 1
            text = pages.grid_page(query.get("tikicd", ""), page, markers)
        else:
            return self._error(404)
        self._send(s.status or 200, text.encode("euc_jp"), "text/html; charset=EUC-JP",
                   mid_body=s.close_mid_body or fault == "mid-body")

    def _hold(self):
        """Keeps the connection open without a byte of answer until the client
        closes it or the site stops."""
        self.connection.settimeout(0.1)
        while not self.server.stopping.is_set():
            try:
                if not self.connection.recv(4096):
                    break
            except socket.timeout:
                continue
            except OSError:
                break
        self.close_connection = True

    def _redirect(self, s, url, hop):
        """Sends the client one hop further: "/hop/<n>/<path>" is hop n, and
        the page is served at hop n = redirect. In a loop the client goes
        back and forth between the page's path and its first hop."""
        target = url.path + ("?" + url.query if url.query else "")
        if s.redirect_loop:
            location = target if hop else HOP_PREFIX + "1" + target
        else:
            location = f"{HOP_PREFIX}{hop + 1}{target}"
        if s.redirect_absolute:
            host, port = self.server.server_address[:2]
            location = f"http://{host}:{port}{location}"
        body = pages.error_page(s.redirect_status, REASONS[s.redirect_status]).encode("euc_jp")
        self._send(s.redirect_status, body, "text/html; charset=EUC-JP", extra=[("Location", location)])

    def _endless(self):
        """A 200 answer without a length whose body never ends."""
        head = ("HTTP/1.0 200 OK\r\nServer: " + self.server_version +
                "\r\nContent-Type: text/html; charset=EUC-JP\r\nConnection: close\r\n\r\n")
        try:
            self.wfile.write(head.encode("latin-1"))
            while not self.server.stopping.is_set():
                self.wfile.write(ENDLESS_PIECE)
        except OSError:
            pass
        self.close_connection = True

    def _authorised(self, s):
        if not s.auth:
            return True
        given = self.headers.get("Authorization", "")
        if s.auth == "basic":
            expected = base64.b64encode(f"{s.user}:{s.password}".encode("latin-1")).decode("ascii")
            if given == "Basic " + expected:
                return True
            challenge = f'Basic realm="{s.realm}"'
        else:
            if given.startswith("Digest ") and self._digest_ok(s, given[7:]):
                return True
            nonce = secrets.token_hex(16)
            with self.server.lock:
                self.server.nonces.add(nonce)
            challenge = f'Digest realm="{s.realm}", nonce="{nonce}", qop="auth", algorithm=MD5'
        body = pages.error_page(401, REASONS[401]).encode("euc_jp")
        self._send(401, body, "text/html; charset=EUC-JP", extra=[("WWW-Authenticate", challenge)])
        return False

    def _digest_ok(self, s, text):
        fields = {}
        for part in _split_params(text):
            name, _, value = part.partition("=")
            fields[name.strip().lower()] = value.strip().strip('"')
        with self.server.lock:
            known = fields.get("nonce") in self.server.nonces
        if not known or fields.get("username") != s.user or fields.get("realm") != s.realm:
            return False

        def md5(t):
            return hashlib.md5(t.encode("latin-1")).hexdigest()

        ha1 = md5(f"{s.user}:{s.realm}:{s.password}")
        ha2 = md5(f"GET:{fields.get('uri', '')}")
        expected = md5(":".join([ha1, fields.get("nonce", ""), fields.get("nc", ""),
                                 fields.get("cnonce", ""), fields.get("qop", ""), ha2]))
        # The uri must be the Request-URI exactly as on the request line, query included.
        uri_ok = fields.get("uri") == self.path
        return uri_ok and fields.get("response") == expected

    def _error(self, status):
        reason = REASONS.get(status, "Error")
        body = pages.error_page(status, reason).encode("euc_jp")
        self._send(status, body, "text/html; charset=EUC-JP")

    def _reset(self):
        # Linger 0 turns the close into a reset instead of an orderly end.
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.connection.close()
        self.close_connection = True

    def _send(self, status, body, content_type, extra=(), mid_body=False, close=False):
        s = self.server.settings
        # Control answers always come whole.
        short = s.short_body if not close else -1
        stall = s.stall_mid_body and not close
        keep = (s.keep_alive and not s.no_content_length and not mid_body and not close
                and short < 0 and not stall)
        head = [f"HTTP/1.0 {status} {REASONS.get(status, 'Error')}",
                f"Server: {self.server_version}",
                f"Content-Type: {content_type}"]
        if not s.no_content_length:
            head.append(f"Content-Length: {len(body)}")
        head.extend(f"{k}: {v}" for k, v in extra)
        head.append("Connection: keep-alive" if keep else "Connection: close")
        data = ("\r\n".join(head) + "\r\n\r\n").encode("latin-1")
        if short >= 0:
            data += body[:min(short, len(body) - 1) if body else 0]
        elif mid_body or stall:
            data += body[:_middle(body)]
        else:
            data += body
        try:
            if s.trickle > 0:
                for start in range(0, len(data), s.trickle):
                    self.wfile.write(data[start:start + s.trickle])
                    self.wfile.flush()
                    time.sleep(0.01)
            else:
                self.wfile.write(data)
                self.wfile.flush()
        except OSError:
            pass
        if stall:
            return self._hold()
        self.close_connection = not keep


def _strip_hop(url):
    """The URL asked for without its redirect hop, and the hop's number (0
    when the URL is no hop)."""
    if url.path.startswith(HOP_PREFIX):
        number, slash, rest = url.path[len(HOP_PREFIX):].partition("/")
        if slash and number.isdigit():
            return url._replace(path="/" + rest), int(number)
    return url, 0


def _middle(body):
    """Where a body broken off in the middle ends: inside the station selector
    when there is one, so that its end is lost, else at half the length."""
    start = body.find(b'<SELECT name="quick_sel"')
    if start >= 0:
        end = body.find(b"</SELECT>", start)
        if end > start:
            return (start + end) // 2
    return len(body) // 2


def _split_params(text):
    """Splits a header value at commas outside double quotes."""
    parts, current, quoted = [], [], False
    for ch in text:
        if ch == '"':
            quoted = not quoted
        if ch == "," and not quoted:
            parts.append("".join(current))
            current = []
        else:
            current.append(ch)
    parts.append("".join(current))
    return [p for p in parts if p.strip()]


def dump(what):
    """Prints what a client should cut from a page, as tab-separated lines with
    names as Shift-JIS in hexadecimal: for "areas" the area code and name of
    every region; for a tikicd the page (zero-based), channel, area code and
    name of every station."""
    if what == "areas":
        for code, name, _stations in listings.regions():
            print(f"{listings.area_code(code)}\t{name.encode('shift_jis').hex()}")
        return 0
    stations = listings.stations_for(what)
    if stations is None:
        print(f"unknown tikicd {what}", file=sys.stderr)
        return 1
    for index, (channel, name) in enumerate(stations):
        print(f"{listings.page_of(index) - 1}\t{channel}\t{what}\t{name.encode('shift_jis').hex()}")
    return 0


def parse_args(argv):
    p = argparse.ArgumentParser(description="Demo TV listing site (EUC-JP pages on loopback).")
    p.add_argument("--host", default="127.0.0.1", help="address to listen on (default 127.0.0.1)")
    p.add_argument("--port", type=int, default=0, help="port; 0 picks a free one (default)")
    p.add_argument("--log", help="append the request line of every site request to this file")
    p.add_argument("--fail-first", dest="fail_first", type=int, default=0, metavar="N",
                   help="the first N site requests fail (see --fail-with)")
    p.add_argument("--fail-with", dest="fail_with", choices=FAIL_MODES, default="500",
                   help="how a failing request fails (default 500)")
    p.add_argument("--status", type=int, default=0, metavar="CODE",
                   help="answer every site request with this status (100 to 599) and an error page")
    p.add_argument("--status-with-page", dest="status_with_page", action="store_true",
                   help="with --status: send the real page (markers included) under that status")
    p.add_argument("--delay", type=float, default=0.0, metavar="SECONDS",
                   help="wait this long before answering")
    p.add_argument("--trickle", type=int, default=0, metavar="BYTES",
                   help="write answers in pieces of this size with short pauses")
    p.add_argument("--close-mid-body", dest="close_mid_body", action="store_true",
                   help="announce the whole length but close in the middle of the body")
    p.add_argument("--short-body", dest="short_body", type=int, default=-1, metavar="BYTES",
                   help="announce the whole length, send only this many body bytes, then close cleanly")
    p.add_argument("--silent", action="store_true",
                   help="accept connections and read requests, but never answer")
    p.add_argument("--stall-mid-body", dest="stall_mid_body", action="store_true",
                   help="announce the whole length, send half the body, then send nothing more")
    p.add_argument("--endless", action="store_true",
                   help="answer with a body that never ends (no Content-Length)")
    p.add_argument("--redirect", type=int, default=0, metavar="N",
                   help="send every site request through a chain of N redirects to the page")
    p.add_argument("--redirect-loop", dest="redirect_loop", action="store_true",
                   help="redirect every site request back and forth without end")
    p.add_argument("--redirect-status", dest="redirect_status", type=int, default=302,
                   choices=REDIRECT_STATUSES, help="status of the redirects (default 302)")
    p.add_argument("--redirect-absolute", dest="redirect_absolute", action="store_true",
                   help="absolute Location values (http://host:port/...) instead of paths")
    p.add_argument("--no-markers", dest="no_markers", action="store_true",
                   help="serve pages without the region links and station selector")
    p.add_argument("--auth", choices=("basic", "digest"), help="ask for authentication")
    p.add_argument("--user", default="demo", help="user name for --auth (default demo)")
    p.add_argument("--password", default="demo", help="password for --auth (default demo)")
    p.add_argument("--realm", default="Demo Listing", help="realm for --auth")
    p.add_argument("--no-content-length", dest="no_content_length", action="store_true",
                   help="send no Content-Length; the body ends when the site closes")
    p.add_argument("--keep-alive", dest="keep_alive", action="store_true",
                   help="keep connections open after an answer")
    p.add_argument("--exit-on-eof", dest="exit_on_eof", action="store_true",
                   help="stop when standard input reaches its end (when the parent goes away)")
    p.add_argument("--verbose", action="store_true", help="log every request to standard error")
    p.add_argument("--dump", metavar="WHAT",
                   help='print what a client should cut: "areas" or a tikicd; then exit')
    args = p.parse_args(argv)
    if args.status == 200:
        args.status = 0
    if args.status and not 100 <= args.status <= 599:
        p.error("--status must be 100 to 599")
    if args.redirect < 0 or args.short_body < -1:
        p.error("--redirect and --short-body take a count of 0 or more")
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    if args.dump:
        return dump(args.dump)
    site = Site((args.host, args.port), Settings(args), args.log, args.verbose)
    stop = threading.Event()

    def on_signal(_signum, _frame):
        stop.set()

    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)
    if args.exit_on_eof:
        def watch_stdin():
            while os.read(sys.stdin.fileno(), 4096):
                pass
            stop.set()
        threading.Thread(target=watch_stdin, daemon=True).start()

    server = threading.Thread(target=site.serve_forever, kwargs={"poll_interval": 0.1}, daemon=True)
    server.start()
    # The first line of output is the port, for whoever started the site.
    print(site.server_address[1], flush=True)
    while not stop.wait(0.5):
        pass
    site.stopping.set()
    site.shutdown()
    site.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""A small HTTPS service on 127.0.0.1 (so also "localhost") that plays the online LUT library for the tests.

POST /lutlogin.php answers from a table of e-mails and passwords (and a few e-mails that give fixed
odd replies); GET /lutbrowse.php, /lutload.php and /luticon.php check the request signature
(upper-case hex HMAC-SHA512 of session + argument under KOLVANE_LIBRARY_KEY) and answer 403 to a
wrong one. Every request is appended to the log file (one JSON object a line) before it is answered,
so a test that has its reply can count it. Three more kinds of line: "TLS", a handshake ("ok" or
"failed" in its body; one before the requests of each connection, so a client that shook hands and
sent nothing leaves a "TLS" line alone), "SENT", what a body without end or a drip had sent when the
client hung up, and "MUTE", a connection to the silent port.

Some names get hostile replies: bodies without end, replies one byte past what they may hold,
nesting without end, listings of more entries than a folder may hold, LUT replies longer than their
header needs (an error page, trailing bytes), a drip of a byte every two seconds, a slow LUT, no
answer at all after the handshake, and titles that are paths. A second port accepts connections and never says a word (not even TLS).
With --turncoat-cert, a third port serves the same library under the main certificate and that
one by turns, connection by connection: a server whose certificate changes between two connections.
Prints "port N mute M" (and " turncoat T") on its first line once all listen.
"""
import argparse
import hashlib
import hmac
import json
import os
import socket
import ssl
import struct
import sys
import threading
import time
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import unquote, unquote_to_bytes

# e-mail -> (password, reply). The reply's session becomes valid for that e-mail's signed requests.
ACCOUNTS = {
    "ann@example.com": ("pa ss&#+=", "1 ann-session"),
    "bob@example.com": ("hunter2", "2 bob-session\n"),
    "carol@example.com": ("p<w>x&\"q\"'", "1 carol-session"),
}
KIB = 1024
MIB = 1024 * 1024
LOGIN_CAP = 64 * KIB
LISTING_CAP = 8 * MIB
PRESET_CAP = 4 * MIB
ICON_CAP = 8 * MIB
# e-mails whose login gets a fixed reply whatever the password.
FIXED_REPLIES = {
    "one@test": "1 abc",
    "three@test": "1 abc def",
    "zero@test": "0 abc",
    "seven@test": "7",
    "blank@test": "1 ",
    "empty@test": "",
    "minus1@test": "-1",
    "minus3@test": "-3 x",
    "dash@test": "-",
    "dashdash@test": "--1",
    "plus@test": "+1",
    "huge@test": "99999999999 abc",
    "cap@test": "1 " + "s" * (LOGIN_CAP - 2),      # exactly the most a login reply may hold
    "overcap@test": "1 " + "s" * (LOGIN_CAP - 1),  # one byte more
}
STALL_EMAIL = "stall@test"      # answers after 8 s: past the 5 s stall limit by more than its 1 s checks
ERROR_EMAIL = "error@test"      # a "1 abc" body with status 500
STALL_SECONDS = 8
ENDLESS_EMAIL = "endless@test"  # a login reply without end
DRIP_EMAIL = "drip@test"        # a login reply of a byte every two seconds
DRIP_SECONDS = 2


def folder(fid, title):
    return {"id": "-1", "lutname": title, "folder": fid, "url": ""}


def link(title, url):
    return {"id": "-2", "lutname": title, "folder": "", "url": url}


def lut(lid, title):
    return {"id": str(lid), "lutname": title, "folder": "", "url": ""}


LIBRARY = {
    "": [folder("My Looks", "My Looks"), link("Shop", "https://127.0.0.1/shop"), lut(1, "Root One"),
         folder("Film Looks/Kodak", "Kodak"), lut(2, "Root Two"), lut(3, "Root Three")],
    "My Looks": [lut(10, "Warm"), lut(11, "Cool"), link("More", "https://127.0.0.1/more"), lut(12, "Neutral")],
    "Film Looks/Kodak": [lut(20, "Gold"), lut(21, "Portra")],
    "Only Folders": [folder("My Looks", "My Looks"), link("Shop", "https://127.0.0.1/shop")],
    "Twins": [lut(30, "Same"), lut(31, "Other"), lut(32, "Same")],
    "Broken": [lut(40, "Before"), lut(41, "Gone"), lut(42, "After")],
    "Odd": [5, "text", {"id": "abc", "lutname": "letters"}, {"id": "12a", "lutname": "mixed"},
            {"lutname": "no id"}, {"id": 7, "lutname": "number id"}, lut(50, "Valid"), {"id": "51"},
            {"id": "53", "lutname": 9}, lut(52, "Also")],
    "Single": [lut(55, "Alone")],
    "a&b #+=/ü": [lut(56, "Encoded")],
    "Fail Once": [lut(60, "Flaky"), lut(61, "Steady")],
    "Short": [lut(70, "Not A Blob")],
    "Nameless": [folder("Film", "")],
    # Titles that begin with one another: the step must leave "Warm" for "Cool".
    "Prefixes": [lut(80, "Warm 2"), lut(81, "Warm"), lut(82, "Cool")],
    # Only "Alpha" and "Omega" are names; the planted title is filled in at start.
    "Separators": [lut(83, "Alpha"), lut(84, "Sub/Deeper"), lut(85, "evil.cube"), lut(86, "back\\slash"),
                   lut(87, "."), lut(88, ".."), lut(89, ""), lut(90, "look.3DL"), lut(91, "a.cube\x00tail"),
                   None, lut(93, "Omega"), folder("Separators/Kept", "Kept/"), link("Web/Link", "https://127.0.0.1/l")],
    "Heavy Presets": [lut(906, "Heavy"), lut(908, "Light")],
    "Heavy Luts": [lut(902, "Heavy"), lut(909, "Light")],
    # LUT replies longer than their header needs, then a LUT that must still arrive.
    "Long Replies": [lut(910, "Error Page"), lut(911, "Trailing"), lut(912, "After")],
    # A LUT that takes about 6.5 s between two quick ones.
    "Slow Press": [lut(913, "Before"), lut(903, "Slow"), lut(914, "After")],
    # Like "My Looks", with LUTs no other folder names (a test that counts downloads).
    "Steps": [lut(100, "Warm"), lut(101, "Cool"), link("More", "https://127.0.0.1/more"), lut(102, "Neutral")],
}
BIG_FOLDER_SIZE = 1000  # "Big": LUTs 10000 to 10999, each of 33^3 entries
BIG_FIRST_ID = 10000
BIG_EDGE = 33
# "Many/N": N LUT entries titled "Many 00000" onwards, every one naming the LUT MANY_ID.
MANY_PREFIX = "Many/"
MANY_ID = 95
MANY_MOST = 1000000
# "Mixed/N": N entries of every kind: the LUT "First", a folder, a link, N - 4 LUTs whose titles are
# paths (never shown, never downloaded), the LUT "Last".
MIXED_PREFIX = "Mixed/"
MIXED_FIRST_ID, MIXED_HIDDEN_ID, MIXED_LAST_ID = 96, 97, 98
RAW_FOLDERS = {"Not Json": b"this is not json"}
ALWAYS_FAILING = {41}          # /lutload.php answers 500 for these ids (LUT and preset)
FAIL_ONCE = {60}               # the first LUT and the first preset request answer 503
SHORT_REPLIES = {70}           # a LUT reply that is not a LUT blob
ICON_FOLDERS = {"My Looks", "Film Looks/Kodak"}
SIZED_ICONS = {"Cap Icon": ICON_CAP, "Over Icon": ICON_CAP + 1}
SIZED_PRESETS = {905: PRESET_CAP, 906: PRESET_CAP + 1}
EDGE_LUTS = {900: 33, 901: 33, 904: 256}    # exactly the bytes their edge size needs, 901 one more
OVER_LUTS = {901}
ENDLESS_LUTS = {902}                         # a 2^3 header, then bytes without end
SLOW_LUTS = {903}                            # 33^3, steadily over about 6.5 s
ERROR_PAGE_LUTS = {910}                      # a 2 KB HTML page with status 200
TRAILING_LUTS = {911}                        # a whole 2^3 blob, then 64 KiB more
DECLARED_LUTS = {915}                        # a whole 2^3 blob in a reply that declares 1 GiB
ENDLESS_PRESETS = {907}
# Folders with hostile listings.
ENDLESS_FOLDER = "Endless"      # a listing without end
DEEP_FOLDER = "Deep"            # 2 MiB of "[" then 2 MiB of "]"
FLAT_FOLDER = "Flat"            # "[{},{},...]" just under the listing cap
DRIP_FOLDER = "Drip"            # a byte every two seconds
SILENT_FOLDER = "Silent"        # the request is read and never answered
CAP_FOLDER = "Cap Listing"      # a valid listing of exactly the cap
OVER_FOLDER = "Over Listing"    # the same, one byte longer


def lut_colour(lid):
    """The one colour every entry of LUT lid has: distinct per id."""
    return ((lid * 37) % 256, (255 - lid * 11) % 256, (lid * 5 + 60) % 256)


def lut_blob(lid, n=2):
    head = bytearray(88)
    head[12:16] = struct.pack("<i", n)
    body = bytes(lut_colour(lid)) * (n * n * n)
    blob = bytes(head) + body
    return blob + bytes(max(0, 1000 - len(blob)))


def padded_listing(size):
    """A valid listing of one LUT, padded with blanks to size bytes."""
    text = json.dumps([lut(1, "Padded")]).encode()
    return text + b" " * (size - len(text))


def big_folder():
    return [lut(BIG_FIRST_ID + k, "Look %04d" % k) for k in range(BIG_FOLDER_SIZE)]


def many_folder(name):
    """The listing of "Many/N", or None for any other name."""
    count = name[len(MANY_PREFIX):]
    if not name.startswith(MANY_PREFIX) or not count.isdigit() or int(count) > MANY_MOST:
        return None
    return [lut(MANY_ID, "Many %05d" % k) for k in range(int(count))]


def mixed_folder(name):
    """The listing of "Mixed/N", or None for any other name."""
    count = name[len(MIXED_PREFIX):]
    if not name.startswith(MIXED_PREFIX) or not count.isdigit() or not 4 <= int(count) <= MANY_MOST:
        return None
    hidden = [lut(MIXED_HIDDEN_ID, "Sub/Hidden %05d" % k) for k in range(int(count) - 4)]
    return ([lut(MIXED_FIRST_ID, "First"), folder("My Looks", "My Looks"), link("Shop", "https://127.0.0.1/shop")] +
            hidden + [lut(MIXED_LAST_ID, "Last")])


def error_page():
    """What a web server may answer in place of a LUT: about 2 KB of HTML."""
    text = b"<!DOCTYPE html>\n<html><head><title>Service unavailable</title></head><body>\n"
    text += b"<p>The service is busy. Please try again later.</p>\n" * 36
    return text + b"</body></html>\n"


def preset_bytes(lid):
    return b"PRESET-%d\x00\x01\xff" % lid


def png(width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\x00" + bytes(rgba) * width for _ in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Library:
    def __init__(self, key, guest_ticket, log_path, planted):
        self.key = key.encode("latin-1")
        self.guest_ticket = guest_ticket
        self.sessions = {"": {"", guest_ticket}}
        self.failed_once = set()
        self.lock = threading.Lock()
        self.log = open(log_path, "a", encoding="utf-8")
        # A title that climbs from any working folder to the planted local folder.
        entries = LIBRARY["Separators"]
        entries[entries.index(None)] = lut(92, "../" * 32 + planted.lstrip("/") + "/a.cube")

    def record(self, method, target, query, body):
        with self.lock:
            self.log.write(json.dumps({"method": method, "target": target, "query": query, "body": body}) + "\n")
            self.log.flush()

    def signature(self, session, argument):
        return hmac.new(self.key, (session + argument).encode("utf-8", "surrogateescape"),
                        hashlib.sha512).hexdigest().upper()

    def signed(self, query, argument):
        with self.lock:
            sessions = set(self.sessions.get(query.get("email", ""), set()))
        given = query.get("session", "")
        return any(hmac.compare_digest(self.signature(s, argument), given) for s in sessions)

    def login(self, form):
        email, password = form.get("email", ""), form.get("password", "")
        if email == STALL_EMAIL:
            time.sleep(STALL_SECONDS)
            return 200, "1 late"
        if email == ERROR_EMAIL:
            return 500, "1 abc"
        if email == ENDLESS_EMAIL:
            return 200, Endless(b"1 " + b"s" * 65536)
        if email == DRIP_EMAIL:
            return 200, Drip(b"1 drip")
        if email in FIXED_REPLIES:
            reply = FIXED_REPLIES[email]
        elif email not in ACCOUNTS:
            reply = "-2"
        elif ACCOUNTS[email][0] != password:
            reply = "-1"
        else:
            reply = ACCOUNTS[email][1]
        pieces = reply.split(" ")
        if len(pieces) >= 2 and pieces[0].isdigit() and int(pieces[0]) >= 1:
            with self.lock:
                self.sessions.setdefault(email, set()).add(pieces[1])
        return 200, reply

    def fails(self, lid, kind):
        if lid in ALWAYS_FAILING:
            return 500
        with self.lock:
            if lid in FAIL_ONCE and (kind, lid) not in self.failed_once:
                self.failed_once.add((kind, lid))
                return 503
        return 0

    def get(self, path, query):
        if path in ("/lutbrowse.php", "/luticon.php"):
            name = query.get("folder", "")
            if not self.signed(query, name):
                return 403, b"forbidden"
            if path == "/luticon.php":
                if name in SIZED_ICONS:
                    return 200, b"I" * SIZED_ICONS[name]
                return (200, png(4, 3, (200, 40, 10, 255))) if name in ICON_FOLDERS else (404, b"no icon")
            if name in RAW_FOLDERS:
                return 200, RAW_FOLDERS[name]
            hostile = self.hostile_listing(name)
            if hostile is not None:
                return 200, hostile
            if name == "Big":
                return 200, json.dumps(big_folder()).encode("utf-8")
            listed = many_folder(name)
            if listed is None:
                listed = mixed_folder(name)
            if listed is not None:
                return 200, json.dumps(listed).encode("utf-8")
            return 200, json.dumps(LIBRARY.get(name, [])).encode("utf-8")
        if path == "/lutload.php":
            ident = query.get("id", "")
            if not self.signed(query, ident):
                return 403, b"forbidden"
            if not ident.isdigit():
                return 404, b"no such LUT"
            lid = int(ident)
            preset = query.get("preset") == "1"
            status = self.fails(lid, "preset" if preset else "lut")
            if status:
                return status, b"<html>server error</html>"
            if preset:
                if lid in SIZED_PRESETS:
                    return 200, b"P" * SIZED_PRESETS[lid]
                if lid in ENDLESS_PRESETS:
                    return 200, Endless(b"P" * 65536)
                return 200, preset_bytes(lid)
            if lid in EDGE_LUTS:
                return 200, lut_blob(lid, EDGE_LUTS[lid]) + (b"x" if lid in OVER_LUTS else b"")
            if lid in ENDLESS_LUTS:
                return 200, Endless(lut_blob(lid)[:88], b"\x7f" * 65536)
            if lid in SLOW_LUTS:
                return 200, Paced(lut_blob(lid, 33), 2048, 0.12)
            if lid in ERROR_PAGE_LUTS:
                return 200, error_page()
            if lid in TRAILING_LUTS:
                return 200, lut_blob(lid) + b"\xff" * (64 * KIB)
            if lid in DECLARED_LUTS:
                return 200, Declared(lut_blob(lid), 1024 * MIB)
            if BIG_FIRST_ID <= lid < BIG_FIRST_ID + BIG_FOLDER_SIZE:
                return 200, lut_blob(lid, BIG_EDGE)
            return 200, (b"short" if lid in SHORT_REPLIES else lut_blob(lid))
        return 404, b"not found"

    @staticmethod
    def hostile_listing(name):
        if name == ENDLESS_FOLDER:
            return Endless(b"[", b'{"id":"1","lutname":"x"},' * 2048)
        if name == DEEP_FOLDER:
            return b"[" * (2 * MIB) + b"]" * (2 * MIB)
        if name == FLAT_FOLDER:
            return b"[" + b"{}," * ((LISTING_CAP - 16) // 3) + b"{}]"
        if name == DRIP_FOLDER:
            return Drip(b"[]")
        if name == SILENT_FOLDER:
            return Silent()
        if name == CAP_FOLDER:
            return padded_listing(LISTING_CAP)
        if name == OVER_FOLDER:
            return padded_listing(LISTING_CAP + 1)
        return None


class Endless:
    """A chunked body: head, then piece again and again until the client hangs up."""
    def __init__(self, head, piece=None):
        self.head, self.piece = head, piece if piece is not None else head

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Transfer-Encoding", "chunked")
        handler.end_headers()
        sent = 0
        try:
            write_chunk(handler, self.head)
            sent += len(self.head)
            while True:
                write_chunk(handler, self.piece)
                sent += len(self.piece)
        finally:
            # How much the client took before it hung up, for the tests to see.
            handler.server.library.record("SENT", handler.path, {}, str(sent))


class Declared:
    """A body that declares length bytes: head, then zero bytes until the client hangs up."""
    def __init__(self, head, length):
        self.head, self.length = head, length

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Length", str(self.length))
        handler.end_headers()
        handler.wfile.write(self.head)
        sent = len(self.head)
        while sent < self.length:
            piece = bytes(min(64 * KIB, self.length - sent))
            handler.wfile.write(piece)
            sent += len(piece)


class Drip:
    """A chunked body of one byte every DRIP_SECONDS, without end."""
    def __init__(self, text):
        self.text = text

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Transfer-Encoding", "chunked")
        handler.end_headers()
        handler.wfile.flush()
        sent = 0
        try:
            while True:
                for byte in self.text:
                    time.sleep(DRIP_SECONDS)
                    write_chunk(handler, bytes([byte]))
                    sent += 1
        finally:
            # How many bytes had dripped when the client hung up, for the tests to see.
            handler.server.library.record("SENT", handler.path, {}, str(sent))


class Paced:
    """A whole body with its length, sent in pieces of size bytes every seconds."""
    def __init__(self, body, size, seconds):
        self.body, self.size, self.seconds = body, size, seconds

    def send(self, handler):
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(self.body)))
        handler.end_headers()
        for at in range(0, len(self.body), self.size):
            handler.wfile.write(self.body[at:at + self.size])
            handler.wfile.flush()
            time.sleep(self.seconds)


class Silent:
    """No answer at all: the connection stays open until the client gives up."""
    def send(self, handler):
        while handler.rfile.read(1):
            pass


def write_chunk(handler, data):
    handler.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
    handler.wfile.flush()


def parse_pairs(text):
    """Query or form pairs, percent-decoded exactly ("+" stays "+")."""
    pairs = {}
    for part in text.split("&") if text else []:
        name, _, value = part.partition("=")
        pairs[unquote(name)] = unquote_to_bytes(value).decode("utf-8", "surrogateescape")
    return pairs


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # Headers and body go out in two writes: without this the body waits for the client's delayed ACK.
    disable_nagle_algorithm = True

    def handle(self):
        # The handshake runs here, in the connection's own thread: a client that never completes it
        # holds no other connection up.
        try:
            self.request.do_handshake()
        except (ssl.SSLError, OSError):
            self.server.library.record("TLS", "", {}, "failed")
            return
        self.server.library.record("TLS", "", {}, "ok")
        try:
            super().handle()
        except OSError:
            pass  # the client hung up before a whole request, as one that refuses the server does

    def reply(self, status, body):
        if hasattr(body, "send"):
            try:
                body.send(self)
            except OSError:
                pass  # the client hung up, as it should
            self.close_connection = True
            return
        if isinstance(body, str):
            body = body.encode("utf-8")
        try:
            self.send_response(status)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        except OSError:
            self.close_connection = True  # the client hung up: a reply past its cap

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        raw = self.rfile.read(length).decode("latin-1")
        form = parse_pairs(raw)
        self.server.library.record("POST", self.path, form, raw)
        if self.path != "/lutlogin.php":
            return self.reply(404, "not found")
        self.reply(*self.server.library.login(form))

    def do_GET(self):
        path, _, raw = self.path.partition("?")
        query = parse_pairs(raw)
        self.server.library.record("GET", self.path, query, "")
        self.reply(*self.server.library.get(path, query))

    def log_message(self, *args):
        pass


class TlsServer(ThreadingHTTPServer):
    """Accepts plain connections and wraps each for TLS; the handshake is the handler's."""
    daemon_threads = True

    def __init__(self, address, handler, context):
        super().__init__(address, handler)
        self.context = context

    def get_request(self):
        connection, address = self.socket.accept()
        return self.next_context().wrap_socket(connection, server_side=True, do_handshake_on_connect=False), address

    def next_context(self):
        return self.context


class TurncoatServer(TlsServer):
    """Shows its certificates by turns: the first connection the first one, the next the second, ..."""
    def __init__(self, address, handler, contexts):
        super().__init__(address, handler, contexts[0])
        self.contexts, self.served = contexts, 0

    def next_context(self):
        self.served += 1
        return self.contexts[(self.served - 1) % len(self.contexts)]


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cert", required=True)
    parser.add_argument("--private-key", required=True)
    parser.add_argument("--guest-ticket", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--planted", required=True, help="a local folder that a title points at")
    parser.add_argument("--turncoat-cert", help="the certificate the third port shows every other time")
    parser.add_argument("--turncoat-key")
    args = parser.parse_args()
    key = os.environ.get("KOLVANE_LIBRARY_KEY", "")
    if len(key) != 86:
        sys.exit("library_service: KOLVANE_LIBRARY_KEY must hold the 86-character key")

    context = tls_context(args.cert, args.private_key)
    server = TlsServer(("127.0.0.1", 0), Handler, context)
    server.library = Library(key, args.guest_ticket, args.log, args.planted)
    mute = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    mute.bind(("127.0.0.1", 0))
    mute.listen(16)
    threading.Thread(target=hold_silently, args=(mute, server.library), daemon=True).start()
    ports = "port %d mute %d" % (server.server_address[1], mute.getsockname()[1])
    if args.turncoat_cert:
        turncoat = TurncoatServer(("127.0.0.1", 0), Handler,
                                  [context, tls_context(args.turncoat_cert, args.turncoat_key)])
        turncoat.library = server.library
        threading.Thread(target=turncoat.serve_forever, daemon=True).start()
        ports += " turncoat %d" % turncoat.server_address[1]
    print(ports, flush=True)
    server.serve_forever()


def hold_silently(mute, library):
    """Accepts every connection and never answers, not even the TLS handshake."""
    held = []
    while True:
        connection, _ = mute.accept()
        library.record("MUTE", "", {}, "")
        held.append(connection)


if __name__ == "__main__":
    main()

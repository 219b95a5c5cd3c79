#!/usr/bin/env python3
"""Serves the web build (build-web/) on 127.0.0.1 for playing and testing.

    python3 scripts/serve.py [--root build-web] [--port 8080] [--collector FILE]

Sends the right MIME types (application/wasm for the module, so browsers compile it while it
downloads), answers with the precompressed .br or .gz copy when the browser accepts it, and
never serves anything outside the root folder. With --collector, POSTs to /collect are accepted
as an analytics collector would and appended to FILE, one JSON array per line (for tests).
Prints "serving http://127.0.0.1:PORT/" once it listens (port 0 picks a free one).
"""
import argparse
import http.server
import json
import os
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".ico": "image/x-icon",
    ".txt": "text/plain; charset=utf-8",
}
COMPRESSED = (("br", ".br"), ("gzip", ".gz"))
MAX_COLLECT_BYTES = 1 << 20


def make_handler(root, collector):
    lock = threading.Lock()

    class Handler(http.server.BaseHTTPRequestHandler):
        server_version = "pellow-serve"
        protocol_version = "HTTP/1.1"

        def log_message(self, fmt, *args):
            sys.stderr.write("serve: " + (fmt % args) + "\n")

        def resolve(self):
            path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
            if path.endswith("/"):
                path += "index.html"
            full = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if full != root and not full.startswith(root + os.sep):
                return None
            return full if os.path.isfile(full) else None

        def send_body(self, code, body, content_type, extra=()):
            self.send_response(code)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            for name, value in extra:
                self.send_header(name, value)
            self.end_headers()
            if self.command != "HEAD":
                self.wfile.write(body)

        def do_GET(self):
            full = self.resolve()
            if full is None:
                self.send_body(404, b"not found\n", "text/plain; charset=utf-8")
                return
            content_type = TYPES.get(os.path.splitext(full)[1], "application/octet-stream")
            accepted = [e.strip().split(";")[0] for e in self.headers.get("Accept-Encoding", "").split(",")]
            encoding, served = None, full
            for name, suffix in COMPRESSED:
                if name in accepted and os.path.isfile(full + suffix) and \
                        os.path.getmtime(full + suffix) >= os.path.getmtime(full):
                    encoding, served = name, full + suffix
                    break
            with open(served, "rb") as f:
                body = f.read()
            extra = [("Cache-Control", "no-cache"), ("Vary", "Accept-Encoding"),
                     ("X-Content-Type-Options", "nosniff")]
            if encoding:
                extra.append(("Content-Encoding", encoding))
            self.send_body(200, body, content_type, extra)

        do_HEAD = do_GET

        def do_POST(self):
            if collector is None or urllib.parse.urlsplit(self.path).path != "/collect":
                self.send_body(404, b"not found\n", "text/plain; charset=utf-8")
                return
            try:
                length = int(self.headers.get("Content-Length", "0"))
            except ValueError:
                length = -1
            if length < 0 or length > MAX_COLLECT_BYTES:
                self.send_body(413, b"too large\n", "text/plain; charset=utf-8")
                return
            body = self.rfile.read(length)
            try:
                events = json.loads(body)
            except ValueError:
                self.send_body(400, b"not JSON\n", "text/plain; charset=utf-8")
                return
            with lock, open(collector, "a", encoding="utf-8") as f:
                f.write(json.dumps(events) + "\n")
            self.send_body(204, b"", "text/plain")

    return Handler


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, "..", "build-web"))
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--collector", help="accept analytics POSTs on /collect into this file")
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    if not os.path.isfile(os.path.join(root, "index.html")):
        sys.exit("serve: %s has no index.html; run make web first" % root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), make_handler(root, args.collector))
    print("serving http://127.0.0.1:%d/" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()

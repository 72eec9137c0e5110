#!/usr/bin/env python3
"""A stand-in for the product-lookup service, for the online lookup tests.

Serves GET and POST of /ama.php (also as an HTTP proxy: an absolute address
in the request line) from a folder of replies: for the code in "it", the
file <code> is the reply body, <code>.second the body of a second request
for that code, <code>.status the HTTP status, <code>.mode "silence" (never
answers), "late" (answers after a second and a half), "drip" (the body a
few bytes at a time) or "huge" (20 MB); <code>.location an address the
request is sent on to (a 302 redirect).
Every request line is appended to the log file. Prints its port, then serves.
usage: lookupservice.py REPLY_DIR LOG_FILE
"""
import http.server, os, sys, time, urllib.parse

replies, log = sys.argv[1], sys.argv[2]
asked = {}


def read(name):
    path = os.path.join(replies, name)
    return open(path, 'rb').read() if os.path.isfile(path) else None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self):
        with open(log, 'a') as f:
            f.write(self.requestline + '\n')
        length = int(self.headers.get('Content-Length') or 0)
        if length:
            self.rfile.read(length)
        query = urllib.parse.urlsplit(self.path).query
        code = urllib.parse.parse_qs(query).get('it', [''])[0]
        asked[code] = asked.get(code, 0) + 1
        mode = (read(code + '.mode') or b'').decode().strip()
        if mode == 'silence':
            time.sleep(30)
            return
        if mode == 'late':
            time.sleep(1.5)
        location = read(code + '.location')
        if location is not None:
            moved = b'<html><body>Moved</body></html>'
            self.send_response(302)
            self.send_header('Location', location.decode().strip())
            self.send_header('Content-Length', str(len(moved)))
            self.end_headers()
            self.wfile.write(moved)
            return
        body = read(code + '.second') if asked[code] > 1 and read(code + '.second') is not None else read(code)
        if mode == 'huge':
            body = b'<html><body>' + b'x' * (20 * 1024 * 1024) + b'</body></html>'
        status = int((read(code + '.status') or b'200').decode())
        if body is None:
            body, status = b'<html><body>no such page</body></html>', 404
        self.send_response(status)
        self.send_header('Content-Type', 'text/html; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if mode == 'drip':
            for i in range(0, len(body), max(1, len(body) // 8)):
                self.wfile.write(body[i:i + max(1, len(body) // 8)])
                self.wfile.flush()
                time.sleep(0.4)
        else:
            self.wfile.write(body)

    do_GET = answer
    do_POST = answer


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()

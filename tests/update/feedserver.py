#!/usr/bin/env python3
"""A local HTTPS server for the update checker's tests.

feedserver.py CERT KEY FOLDER: serves the files of FOLDER over TLS on a free
port of 127.0.0.1 and prints the port on its first line. Besides the files:
  /missing.xml  404 with a valid feed as its body
  /stall.xml    headers, then nothing for a long time
  /cut.xml      announces 100000 bytes, sends 50 and closes
  /huge.xml     2 MiB of feed
  /redirect.xml a redirect to the same server over plain http
"""
import http.server
import os
import ssl
import sys
import time

cert, key, folder = sys.argv[1:4]


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send(self, status, body, length=None):
        self.send_response(status)
        self.send_header('Content-Type', 'application/rss+xml')
        self.send_header('Content-Length', str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        name = self.path.lstrip('/')
        if name == 'missing.xml':
            with open(os.path.join(folder, 'feed.xml'), 'rb') as f:
                return self.send(404, f.read())
        if name == 'stall.xml':
            self.send_response(200)
            self.send_header('Content-Length', '1000')
            self.end_headers()
            self.wfile.flush()
            time.sleep(120)
            return
        if name == 'cut.xml':
            self.send(200, b'<rss><channel><link>x</link>', length=100000)
            self.wfile.flush()
            self.connection.shutdown(2)
            return
        if name == 'huge.xml':
            item = b'<item><title>t</title></item>'
            body = b'<rss><channel>' + item * (2 * 1024 * 1024 // len(item)) + b'</channel></rss>'
            return self.send(200, body)
        if name == 'redirect.xml':
            self.send_response(302)
            self.send_header('Location', 'http://127.0.0.1:%d/feed.xml' % self.server.server_port)
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        path = os.path.join(folder, os.path.basename(name))
        if not os.path.isfile(path):
            return self.send(404, b'not here')
        with open(path, 'rb') as f:
            self.send(200, f.read())


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True


server = Server(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_port, flush=True)
server.serve_forever()

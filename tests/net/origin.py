#!/usr/bin/env python3
"""A web server for the proxy tests: "/page" answers 200 "hello", "/login"
401 asking for a Basic login. Every request is appended to the log as its
path, its Authorization header and its Proxy-Authorization header, "|"
between them. Prints its port, then serves.
usage: origin.py LOG_FILE
"""
import http.server, sys, urllib.parse

log = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(log, 'a') as f:
            f.write('%s|%s|%s\n' % (urllib.parse.urlsplit(self.path).path, self.headers.get('Authorization', ''),
                                    self.headers.get('Proxy-Authorization', '')))
        if self.path.endswith('/login'):
            body = b'login first'
            self.send_response(401)
            self.send_header('WWW-Authenticate', 'Basic realm="origin"')
        else:
            body = b'hello'
            self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
print(server.server_port, flush=True)
server.serve_forever()

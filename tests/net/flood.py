#!/usr/bin/env python3
"""Many peers at once for the server tests, printing one JSON line.

  flood.py lines PORT N HEX [--source ADDR] [--wait S]
      opens N connections (from ADDR when given), sends the line (hex) on
      each, then reads every reply to the end of its stream (S seconds at
      most, 30 by default). Prints {"opened": n, "replies": {hex: count},
      "unanswered": n}.
  flood.py stall PORT N HEX S
      opens N connections, sends the request on each and reads nothing for
      S seconds, then closes them. Prints {"opened": n}.
"""
import json
import resource
import select
import socket
import sys
import time


def raise_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def open_all(port, n, source=None):
    out = []
    for _ in range(n):
        try:
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            if source:
                s.bind((source, 0))
            s.settimeout(10)
            s.connect(("127.0.0.1", port))
            out.append(s)
        except OSError:
            break
    return out


def lines(argv):
    port, n, line = int(argv[0]), int(argv[1]), bytes.fromhex(argv[2])
    source, wait = None, 30.0
    i = 3
    while i < len(argv):
        if argv[i] == "--source":
            source = argv[i + 1]
        elif argv[i] == "--wait":
            wait = float(argv[i + 1])
        i += 2
    raise_limit()
    conns = open_all(port, n, source)
    for s in conns:
        try:
            s.sendall(line)
        except OSError:
            pass
    data = {s: b"" for s in conns}
    replies = {}
    open_ = list(conns)
    end = time.time() + wait
    while open_ and time.time() < end:
        ready, _, _ = select.select(open_, [], [], 0.2)
        for s in ready:
            try:
                chunk = s.recv(65536)
            except OSError:
                chunk = b""
            if chunk:
                data[s] += chunk
                continue
            open_.remove(s)
            key = data[s].hex()
            replies[key] = replies.get(key, 0) + 1
    for s in conns:
        s.close()
    print(json.dumps({"opened": len(conns), "replies": replies, "unanswered": len(open_)}))


def stall(argv):
    port, n, request, seconds = int(argv[0]), int(argv[1]), bytes.fromhex(argv[2]), float(argv[3])
    raise_limit()
    conns = []
    for _ in range(n):
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        # A small receive window: the reply stays with the server.
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        s.settimeout(10)
        try:
            s.connect(("127.0.0.1", port))
            s.sendall(request)
            conns.append(s)
        except OSError:
            break
    time.sleep(seconds)
    for s in conns:
        s.close()
    print(json.dumps({"opened": len(conns)}))


if __name__ == "__main__":
    {"lines": lines, "stall": stall}[sys.argv[1]](sys.argv[2:])

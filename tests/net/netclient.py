#!/usr/bin/env python3
"""A TCP peer for the server tests, printing one JSON line.

  netclient.py exchange PORT HEX[,HEX...]|- [--gap S] [--source ADDR] [--host ADDR] [--half-close 1]
                        [--leave S]
      connects (from ADDR when given), sends the parts (hex; "-": read from
      the standard input, for parts longer than an argument) with S seconds
      between them (then ends its sending side, as nc -N does, with
      --half-close), reads until the end of the stream (10 s at most, or
      the --leave seconds, after which it closes as a peer that gives up
      does) and prints {"reply": hex, "eof": bool, "reset": bool}.
  netclient.py hold PORT N HEX [ASKER]
      holds N idle connections, then sends HEX on one more (from the address
      ASKER when given) and times its answer; then waits until the idle ones are closed by the server (30 s
      at most). Prints {"reply": hex, "answer_s": t, "held": n,
      "closed": n, "closed_s": t}.
  netclient.py lines PORT N HEX
      sends HEX on N connections, one after another, each read to the end
      of the stream, "{n}" in it standing for the connection's number
      (0, 1, ...); prints {"answered": n, "replies": {hex: count}, "odd":
      [the first lines not ended by the server or answered otherwise]}.
"""
import json
import resource
import select
import socket
import sys
import time


def connect(host, port, source=None):
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    s = socket.socket(family, socket.SOCK_STREAM)
    if source:
        s.bind((source, 0))
    s.settimeout(10)
    s.connect((host, port))
    return s


def read_all(s, limit=10.0):
    data = b""
    eof = reset = False
    end = time.time() + limit
    while time.time() < end:
        s.settimeout(max(0.01, end - time.time()))
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            break
        except ConnectionResetError:
            reset = True
            break
        if not chunk:
            eof = True
            break
        data += chunk
    return data, eof, reset


def exchange(argv):
    port = int(argv[0])
    text = sys.stdin.read().strip() if argv[1] == "-" else argv[1]
    parts = [bytes.fromhex(p) for p in text.split(",")]
    gap, source, host, half, leave = 0.0, None, "127.0.0.1", False, 10.0
    i = 2
    while i < len(argv):
        if argv[i] == "--gap":
            gap = float(argv[i + 1])
        elif argv[i] == "--source":
            source = argv[i + 1]
        elif argv[i] == "--host":
            host = argv[i + 1]
        elif argv[i] == "--half-close":
            half = argv[i + 1] == "1"
        elif argv[i] == "--leave":
            leave = float(argv[i + 1])
        i += 2
    try:
        s = connect(host, port, source)
    except OSError as e:
        print(json.dumps({"reply": "", "eof": False, "reset": False, "error": str(e)}))
        return
    reset = False
    error = ""
    try:
        for n, p in enumerate(parts):
            if n and gap:
                time.sleep(gap)
            s.sendall(p)
        if half:
            s.shutdown(socket.SHUT_WR)
    except (BrokenPipeError, ConnectionResetError):
        reset = True
    except OSError as e:
        error = str(e)
    data, eof, r2 = read_all(s, leave)
    s.close()
    print(json.dumps({"reply": data.hex(), "eof": eof, "reset": reset or r2, "error": error}))


def hold(argv):
    port, n, request = int(argv[0]), int(argv[1]), bytes.fromhex(argv[2])
    asker = argv[3] if len(argv) > 3 else None
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    idle = [connect("127.0.0.1", port) for _ in range(n)]
    time.sleep(0.5)
    start = time.time()
    s = connect("127.0.0.1", port, asker)
    s.sendall(request)
    data, eof, reset = read_all(s, 5.0)
    answer = time.time() - start
    s.close()
    closed = 0
    open_ = list(idle)
    end = time.time() + 30
    while open_ and time.time() < end:
        ready, _, _ = select.select(open_, [], [], 0.5)
        for c in ready:
            try:
                if c.recv(1) == b"":
                    closed += 1
                    open_.remove(c)
            except OSError:
                closed += 1
                open_.remove(c)
    print(json.dumps({"reply": data.hex(), "answer_s": answer, "held": n, "closed": closed,
                      "closed_s": time.time() - start}))


def lines(argv):
    port, n, request = int(argv[0]), int(argv[1]), bytes.fromhex(argv[2])
    replies = {}
    answered = 0
    # The lines not answered to the end of the stream, and the first few
    # whose reply differs from the most common one, each with its number,
    # how it ended and how long it took: what went wrong with a line shows.
    odd = []
    for k in range(n):
        start = time.time()
        try:
            s = connect("127.0.0.1", port)
        except OSError as e:
            odd.append({"line": k, "end": "connect: " + str(e), "s": round(time.time() - start, 3)})
            continue
        try:
            s.sendall(request.replace(b"{n}", str(k).encode()))
        except OSError:
            pass
        data, eof, reset = read_all(s)
        s.close()
        if eof:
            answered += 1
        else:
            odd.append({"line": k, "end": "reset" if reset else "no end within 10 s", "reply": data.hex(),
                        "s": round(time.time() - start, 3)})
        replies[data.hex()] = replies.get(data.hex(), 0) + 1
        if eof and len(replies) > 1 and len(odd) < 20:
            common = max(replies, key=replies.get)
            if data.hex() != common:
                odd.append({"line": k, "end": "eof", "reply": data.hex(), "s": round(time.time() - start, 3)})
    print(json.dumps({"answered": answered, "replies": replies, "odd": odd[:20]}))


if __name__ == "__main__":
    {"exchange": exchange, "hold": hold, "lines": lines}[sys.argv[1]](sys.argv[2:])

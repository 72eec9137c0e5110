#!/usr/bin/env python3
"""Peers at once for the servers' plumbing tests, printing one JSON line.

  plumbing.py peers
      reads {"peers": [{"port": P, "source": ADDR, "data": HEX, "start": S,
      "end": "keep"|"shut"|"close", "end_after": S, "size": N}], "limit": S}
      from the standard input; each peer connects from ADDR at S seconds,
      sends its data (or N bytes of "x" when size is given), then after
      end_after seconds ends its sending side ("shut"), closes ("close") or
      neither, and reads to the end of the stream. Prints {"results":
      [{"reply": hex, "eof": bool, "sent_s": t, "answer_s": t}]} in order,
      times from the start.
  plumbing.py crowd PORT N SOURCES ASKER HEX
      holds N idle connections from the addresses SOURCES (comma
      separated, in turn), then sends HEX from ASKER and times its answer.
      Prints {"reply": hex, "answer_s": t, "held": n, "open": n}: how many
      of the idle ones the server still kept open after the answer.
"""
import json
import resource
import select
import socket
import sys
import threading
import time


def connect(port, source=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if source:
        s.bind((source, 0))
    s.settimeout(10)
    s.connect(("127.0.0.1", port))
    return s


def read_all(s, limit):
    data = b""
    end = time.time() + limit
    while time.time() < end:
        s.settimeout(max(0.01, end - time.time()))
        try:
            chunk = s.recv(65536)
        except socket.timeout:
            return data, False
        except OSError:
            return data, True
        if not chunk:
            return data, True
        data += chunk
    return data, False


def peers():
    plan = json.loads(sys.stdin.read())
    limit = plan.get("limit", 30)
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    t0 = time.time()
    results = [None] * len(plan["peers"])

    def run(i, p):
        time.sleep(max(0, p.get("start", 0) - (time.time() - t0)))
        out = {"reply": "", "eof": False, "sent_s": 0, "answer_s": 99}
        try:
            s = connect(p["port"], p.get("source"))
            data = b"x" * p["size"] if "size" in p else bytes.fromhex(p["data"])
            try:
                s.sendall(data)
            except OSError:
                pass
            out["sent_s"] = time.time() - t0
            end = p.get("end", "keep")
            if end != "keep":
                time.sleep(p.get("end_after", 0))
                if end == "close":
                    s.close()
                    out["answer_s"] = time.time() - t0
                    results[i] = out
                    return
                s.shutdown(socket.SHUT_WR)
            reply, eof = read_all(s, limit)
            out["answer_s"] = time.time() - t0
            out["reply"] = reply.hex()
            out["eof"] = eof
            s.close()
        except OSError as e:
            out["error"] = str(e)
        results[i] = out

    threads = [threading.Thread(target=run, args=(i, p)) for i, p in enumerate(plan["peers"])]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    print(json.dumps({"results": results}))


def crowd(argv):
    port, n, sources, asker, request = int(argv[0]), int(argv[1]), argv[2].split(","), argv[3], bytes.fromhex(argv[4])
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    idle = []
    for k in range(n):
        try:
            idle.append(connect(port, sources[k % len(sources)]))
        except OSError:
            break
    time.sleep(1.0)
    start = time.time()
    try:
        s = connect(port, asker)
        s.sendall(request)
        data, eof = read_all(s, 5.0)
    except OSError:
        data = b""
    answer = time.time() - start
    time.sleep(0.2)
    still = 0
    ready, _, _ = select.select(idle, [], [], 0)
    gone = set()
    for c in ready:
        try:
            if c.recv(1) == b"":
                gone.add(c)
        except OSError:
            gone.add(c)
    still = len(idle) - len(gone)
    for c in idle:
        c.close()
    print(json.dumps({"reply": data.hex(), "answer_s": answer, "held": len(idle), "open": still}))


if __name__ == "__main__":
    if sys.argv[1] == "peers":
        peers()
    else:
        crowd(sys.argv[2:])

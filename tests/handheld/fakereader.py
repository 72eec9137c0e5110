#!/usr/bin/python3
"""A handheld reader on the far end of a socat pty pair, through pyserial.

    fakereader.py pellory PTY LOG [--dump FILE | --empty] [--answer ack|nak|silent]
    fakereader.py dunmere PTY LOG [--reply FILE | --records N] [--stall-after N]

Every byte the program sends is appended to LOG as hexadecimal, one write a
line, so a test can read what went out and in which order.

pellory: 0x01 is answered with ACK (--empty) or the dump file's bytes;
"W" with a line ended by LF (nothing when silent); a command ended by CR with ACK, NAK or nothing.
dunmere: the download frame 02 C0 03 C1 is answered with the reply file, or
with a reply of N records "CODE0001" .. (--records); --stall-after stops
sending partway through the records. The clear frame gets no answer.
"""
import argparse
import sys
import time

import serial


def terminal_reply(count, stall_after=None):
    records = b""
    for i in range(count):
        if stall_after is not None and i == stall_after:
            # Half a record, then nothing.
            records += bytes([12]) + b"CODE"
            break
        code = b"CODE%04d" % (i + 1)
        records += bytes([len(code) + 4]) + code + b"\x01\x02\x03"
    length = sum(len(b"CODE%04d" % (i + 1)) + 4 for i in range(count))
    return bytes([0x06, 0x02, 0x00, (length >> 8) & 0xFF, length & 0xFF]) + records + b"\x55"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("kind", choices=["pellory", "dunmere"])
    p.add_argument("pty")
    p.add_argument("log")
    p.add_argument("--dump")
    p.add_argument("--empty", action="store_true")
    p.add_argument("--answer", default="ack", choices=["ack", "nak", "silent"])
    p.add_argument("--reply")
    p.add_argument("--records", type=int, default=0)
    p.add_argument("--stall-after", type=int)
    p.add_argument("--seconds", type=float, default=60)
    a = p.parse_args()

    port = serial.Serial(a.pty, timeout=0.02)
    log = open(a.log, "a")
    print("ready", flush=True)
    pending = b""
    end = time.monotonic() + a.seconds
    while time.monotonic() < end:
        got = port.read(256)
        if not got:
            continue
        log.write(got.hex() + "\n")
        log.flush()
        pending += got
        if a.kind == "pellory":
            while pending:
                if pending[0] == 0x01:
                    pending = pending[1:]
                    if a.empty:
                        port.write(b"\x06")
                    elif a.dump:
                        data = open(a.dump, "rb").read()
                        # A reader sends its dump as it reads its memory.
                        for i in range(0, len(data), 64):
                            port.write(data[i:i + 64])
                            time.sleep(0.002)
                    continue
                if pending[0:1] == b"W":
                    pending = pending[1:]
                    if a.answer != "silent":
                        port.write(b"Pellory I v2.1\n")
                    continue
                cr = pending.find(b"\r")
                if cr < 0:
                    break
                pending = pending[cr + 1:]
                if a.answer == "ack":
                    port.write(b"\x06")
                elif a.answer == "nak":
                    port.write(b"\x15")
        else:
            while len(pending) >= 4:
                frame, pending = pending[:4], pending[4:]
                if frame == b"\x02\xc0\x03\xc1":
                    reply = open(a.reply, "rb").read() if a.reply else terminal_reply(a.records, a.stall_after)
                    for i in range(0, len(reply), 256):
                        port.write(reply[i:i + 256])
                        time.sleep(0.001)
    return 0


if __name__ == "__main__":
    sys.exit(main())

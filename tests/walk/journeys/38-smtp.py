#!/usr/bin/python3
"""A mail server that fails its client, for journey 38: listens on
127.0.0.1:PORT and, by MODE, refuses the recipient "refused@reader.test"
(550) while taking the others, waits SECONDS before each reply, or closes
the connection after the first chunk of the message's data. Each message
it takes, it appends to FILE (one line of JSON: recipients and size)."""
import asyncio, json, os, sys

port, mode, seconds, out = int(sys.argv[1]), sys.argv[2], float(sys.argv[3]), sys.argv[4]

async def session(reader, writer):
    async def say(line):
        if mode == "slow":
            await asyncio.sleep(seconds)
        writer.write((line + "\r\n").encode()); await writer.drain()
    await say("220 failing.test ESMTP")
    rcpts, data = [], None
    while True:
        line = await reader.readline()
        if not line:
            break
        if data is not None:
            if mode == "close":
                writer.close(); return
            if line in (b".\r\n", b".\n"):
                with open(out, "a") as f:
                    f.write(json.dumps({"rcpts": rcpts, "bytes": len(data)}) + "\n")
                data = None; rcpts = []
                await say("250 taken")
            else:
                data += line
            continue
        cmd = line.decode("latin-1").strip()
        verb = cmd[:4].upper()
        if verb in ("EHLO", "HELO"):
            await say("250 failing.test")
        elif verb == "MAIL":
            await say("250 ok")
        elif verb == "RCPT":
            if "refused@" in cmd:
                await say("550 5.1.1 <refused@reader.test>: no such mailbox here")
            else:
                rcpts.append(cmd); await say("250 ok")
        elif verb == "DATA":
            data = b""; await say("354 go on")
        elif verb == "QUIT":
            await say("221 bye"); break
        else:
            await say("250 ok")
    writer.close()

async def main():
    server = await asyncio.start_server(session, "127.0.0.1", port)
    print("ready", os.getpid(), flush=True)
    async with server:
        await server.serve_forever()

asyncio.run(main())

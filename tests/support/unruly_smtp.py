#!/usr/bin/python3
"""A mail server for the tests that misbehaves on purpose, on loopback only.

Plain SMTP without STARTTLS or AUTH, one listener on a free port, printed on
the first line of its output once it listens. Every message it accepts is
stored as one JSON file ({"mail_from", "rcpt_tos", "data"}) in FOLDER.

How it misbehaves is read from FOLDER/mode at every command, so that a test
can change it between two runs without starting another server:

  ok                  behave
  defer SUBSTRING     answer RCPT of an address holding SUBSTRING with 450
  reject SUBSTRING    answer RCPT of an address holding SUBSTRING with 550
  drop N              once N messages are stored under this mode, close the
                      connection at the next MAIL without a reply
  slow SECONDS        wait that long before every reply
  slowdata SECONDS    wait that long before the reply to the end of a
                      message, and store it only when the client is still
                      there then
  relay               answer every RCPT with 554 5.7.1 (relaying denied)
  policy SUBSTRING... answer RCPT of an address holding any of the
                      SUBSTRINGs with 550 5.7.1 (refused by the server's
                      policy: a domain it will not deliver to)
  nosender            answer MAIL with 553 (the sender refused)
  oneach SECONDS      close the connection that long after each message
                      it stored
  perconn N           answer MAIL with 421 (too many messages) and close
                      the connection once it has stored N messages on it
  busy N              once N messages are stored under this mode, answer
                      the next MAIL (or the greeting of a new connection)
                      with 421 (too busy) and close the connection
"""
import asyncio
import json
import os
import sys
import uuid

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)


def stored():
    return sum(1 for n in os.listdir(folder) if n.endswith(".json"))


# The mode last read, and how many messages were stored when it was set.
last = {"mode": None, "base": 0}


def mode():
    try:
        with open(os.path.join(folder, "mode"), encoding="utf-8") as f:
            words = f.read().split()
    except OSError:
        words = []
    if words != last["mode"]:
        last["mode"], last["base"] = words, stored()
    return (words[0], " ".join(words[1:])) if words else ("ok", "")


def stored_under_mode():
    return stored() - last["base"]


async def session(reader, writer):
    async def reply(text):
        what, arg = mode()
        if what == "slow":
            await asyncio.sleep(float(arg))
        writer.write(text.encode() + b"\r\n")
        await writer.drain()

    mail_from, rcpts = "", []
    on_this = 0
    try:
        what, arg = mode()
        if what == "busy" and stored_under_mode() >= int(arg):
            await reply("421 4.3.2 Too busy, try again later")
            return
        await reply("220 hx-unruly ESMTP")
        while True:
            line = await reader.readline()
            if not line:
                return
            cmd = line.decode("utf-8", "replace").strip()
            verb = cmd.split(" ", 1)[0].upper()
            what, arg = mode()
            if verb in ("EHLO", "HELO"):
                await reply("250-hx-unruly\r\n250 8BITMIME" if verb == "EHLO" else "250 hx-unruly")
            elif verb == "MAIL":
                if what == "drop" and stored_under_mode() >= int(arg):
                    return
                if what == "busy" and stored_under_mode() >= int(arg):
                    await reply("421 4.3.2 Too busy, try again later")
                    return
                if what == "perconn" and on_this >= int(arg):
                    await reply("421 4.7.0 Too many messages on this connection")
                    return
                if what == "nosender":
                    await reply("553 5.7.1 Sender address rejected: not owned by you")
                    continue
                mail_from, rcpts = cmd[10:].strip(), []
                await reply("250 OK")
            elif verb == "RCPT":
                to = cmd[8:].strip().strip("<>")
                if what == "relay":
                    await reply("554 5.7.1 Relay access denied")
                elif what == "defer" and arg in to:
                    await reply("450 4.2.1 Mailbox busy, try again later")
                elif what == "policy" and any(a in to for a in arg.split()):
                    await reply("550 5.7.1 <" + to + ">: Recipient address rejected: Access denied")
                elif what == "reject" and arg in to:
                    await reply("550 5.1.1 No such mailbox here")
                else:
                    rcpts.append(to)
                    await reply("250 OK")
            elif verb == "DATA":
                await reply("354 End data with <CR><LF>.<CR><LF>")
                data = b""
                while not data.endswith(b"\r\n.\r\n"):
                    chunk = await reader.readline()
                    if not chunk:
                        return
                    data += chunk
                if what == "slowdata":
                    await asyncio.sleep(float(arg))
                    if reader.at_eof():
                        return
                name = uuid.uuid4().hex
                tmp = os.path.join(folder, "." + name + ".tmp")
                with open(tmp, "w", encoding="utf-8") as f:
                    json.dump({"mail_from": mail_from, "rcpt_tos": rcpts,
                               "data": data.decode("utf-8", "replace")}, f)
                os.rename(tmp, os.path.join(folder, name + ".json"))
                on_this += 1
                await reply("250 Message accepted")
                if what == "oneach":
                    await asyncio.sleep(float(arg or 0))
                    return
            elif verb == "QUIT":
                await reply("221 Bye")
                return
            elif verb in ("RSET", "NOOP"):
                await reply("250 OK")
            else:
                await reply("502 Command not implemented")
    except (ConnectionError, asyncio.IncompleteReadError):
        pass
    finally:
        writer.close()


async def main():
    server = await asyncio.start_server(session, "127.0.0.1", 0)
    print(server.sockets[0].getsockname()[1], flush=True)
    await asyncio.sleep(600)


asyncio.run(main())

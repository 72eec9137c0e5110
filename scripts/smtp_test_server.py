#!/usr/bin/python3
"""A small mail server for the tests, on loopback only.

Three listeners share one handler that stores every message it accepts as
one JSON file in the mail folder (the file appears whole: written under a
temporary name, then renamed):

  --port        plain SMTP that offers STARTTLS; AUTH only after STARTTLS
  --tls-port    SMTP inside TLS from the first byte (implicit TLS); AUTH
  --plain-port  plain SMTP without STARTTLS that still offers AUTH in clear,
                so a test can show the client never logs in there

Logins are checked against --user and --password. Each stored file holds the
envelope, the listener, whether the session was encrypted, the user that
logged in (empty when none), the headers and the decoded text and HTML parts.
"""
import argparse
import asyncio
import email
import email.policy
import json
import os
import ssl
import sys
import uuid

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Store:
    def __init__(self, folder, listener, tls_always):
        self.folder = folder
        self.listener = listener
        self.tls_always = tls_always

    async def handle_DATA(self, server, session, envelope):
        raw = envelope.original_content or b""
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        plain, html, parts = None, None, []
        for part in msg.walk():
            if part.is_multipart():
                continue
            ctype = part.get_content_type()
            text = part.get_content()
            parts.append(ctype)
            if ctype == "text/plain" and plain is None:
                plain = text
            elif ctype == "text/html" and html is None:
                html = text
        login = ""
        if session.authenticated and isinstance(session.auth_data, LoginPassword):
            login = session.auth_data.login.decode("utf-8", "replace")
        record = {
            "listener": self.listener,
            "tls": bool(self.tls_always or session.ssl is not None),
            "login": login,
            "mail_from": envelope.mail_from,
            "rcpt_tos": list(envelope.rcpt_tos),
            "headers": [[k, str(v)] for k, v in msg.items()],
            "content_type": msg.get_content_type(),
            "parts": parts,
            "plain": plain,
            "html": html,
        }
        name = uuid.uuid4().hex
        tmp = os.path.join(self.folder, "." + name + ".tmp")
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(tmp, os.path.join(self.folder, name + ".json"))
        return "250 Message accepted for delivery"


def make_authenticator(user, password):
    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = (isinstance(auth_data, LoginPassword)
              and auth_data.login == user.encode()
              and auth_data.password == password.encode())
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return authenticator


async def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--folder", required=True)
    ap.add_argument("--cert", required=True)
    ap.add_argument("--key", required=True)
    ap.add_argument("--port", type=int, required=True)
    ap.add_argument("--tls-port", type=int, required=True)
    ap.add_argument("--plain-port", type=int, required=True)
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    a = ap.parse_args()
    os.makedirs(a.folder, exist_ok=True)

    ctx = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    ctx.load_cert_chain(a.cert, a.key)
    auth = make_authenticator(a.user, a.password)
    loop = asyncio.get_running_loop()

    def factory(listener, tls_always=False, **kw):
        return lambda: SMTP(Store(a.folder, listener, tls_always),
                            hostname="hx-test-smtp", authenticator=auth, **kw)

    servers = [
        await loop.create_server(factory("starttls", tls_context=ctx), "127.0.0.1", a.port),
        # The session is encrypted from its start; aiosmtpd only counts
        # STARTTLS as encryption, so AUTH is allowed here explicitly.
        await loop.create_server(factory("tls", tls_always=True, auth_require_tls=False),
                                 "127.0.0.1", a.tls_port, ssl=ctx),
        await loop.create_server(factory("plain", auth_require_tls=False), "127.0.0.1", a.plain_port),
    ]
    print("ready", flush=True)
    sys.stdout.close()
    await asyncio.gather(*(s.serve_forever() for s in servers))


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        pass

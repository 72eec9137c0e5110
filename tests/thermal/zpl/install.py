#!/usr/bin/env python3
"""Installs the ZPL renderer's packages into node_modules as the lock file pins them.

The lock file holds packages without dependencies of their own, so each one
is its registry tarball, checked against the lock file's integrity hash and
unpacked into node_modules/<name>. This does what `npm ci` would, without
npm: Debian 12's nodejs carries no npm, and its npm package brings some 380
packages more onto a bare machine for one tarball.

    python3 install.py            (run from anywhere; installs next to this file)
"""
import base64
import hashlib
import io
import json
import os
import shutil
import sys
import tarfile
import tempfile
import urllib.request

REGISTRY = "https://registry.npmjs.org"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "package-lock.json"), encoding="utf-8") as f:
        lock = json.load(f)
    staging = tempfile.mkdtemp(prefix="node_modules.", dir=here)
    try:
        for key, entry in lock.get("packages", {}).items():
            if not key.startswith("node_modules/"):
                continue
            name = key[len("node_modules/"):]
            if "node_modules/" in name or entry.get("dependencies"):
                sys.exit(f"install.py: {name}: nested packages need npm ci")
            version = entry["version"]
            url = entry.get("resolved") or f"{REGISTRY}/{name}/-/{name.split('/')[-1]}-{version}.tgz"
            algo, _, want = entry["integrity"].partition("-")
            with urllib.request.urlopen(url, timeout=60) as reply:
                data = reply.read()
            got = base64.b64encode(hashlib.new(algo, data).digest()).decode()
            if got != want:
                sys.exit(f"install.py: {name} {version}: the tarball's {algo} is not the lock file's")
            dest = os.path.join(staging, name)
            os.makedirs(dest)
            with tarfile.open(fileobj=io.BytesIO(data), mode="r:gz") as tar:
                for member in tar.getmembers():
                    # Registry tarballs keep everything under "package/".
                    rel = member.name.split("/", 1)[1] if "/" in member.name else ""
                    if not rel or not (member.isfile() or member.isdir()):
                        continue
                    if rel.startswith("/") or ".." in rel.split("/"):
                        sys.exit(f"install.py: {name}: unsafe path {member.name}")
                    member.name = rel
                    tar.extract(member, dest, set_attrs=False)
            print(f"install.py: {name} {version}")
        target = os.path.join(here, "node_modules")
        shutil.rmtree(target, ignore_errors=True)
        os.rename(staging, target)
    finally:
        shutil.rmtree(staging, ignore_errors=True)


if __name__ == "__main__":
    main()

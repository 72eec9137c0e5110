#!/usr/bin/env python3
"""Where a build's time went, from Ninja's log of it.

    scripts/buildstats.py build/.ninja_log

Sums the time of each build step by kind (compiling, the automatic moc step,
the compile of its generated file, linking, archiving, the precompiled
headers) for the libraries (src/), the tests (tests/) and the benchmarks
(bench/). The times are wall-clock per step as Ninja noted them, so on a
busy machine they are inflated; the shares still say where the work is.
Run it right after a clean build (rm -rf build first): later builds add
their steps to the same log.
"""
import collections
import sys


def kind_of(outputs):
    out = min(outputs, key=len)
    if any(o.endswith("_autogen/timestamp") or o.endswith("mocs_compilation.cpp") for o in outputs):
        return "moc (automoc step)"
    if out.endswith("mocs_compilation.cpp.o"):
        return "moc (compile of the generated file)"
    if out.endswith(".gch"):
        return "precompiled header"
    if out.endswith(".o"):
        return "compile"
    if out.endswith(".a"):
        return "archive"
    if out.endswith(".so") or "/" in out and "." not in out.rsplit("/", 1)[1]:
        return "link"
    return "other"


def main(log):
    edges = collections.defaultdict(list)
    for line in open(log):
        if line.startswith("#"):
            continue
        f = line.rstrip("\n").split("\t")
        if len(f) < 5:
            continue
        # One step with several outputs is logged once per output.
        edges[(int(f[0]), int(f[1]), f[4])].append(f[3])
    secs = collections.Counter()
    steps = collections.Counter()
    for (start, end, _), outs in edges.items():
        first = min(outs, key=len)
        side = first.split("/", 1)[0] if first.split("/", 1)[0] in ("src", "tests", "bench") else "other"
        key = (side, kind_of(outs))
        secs[key] += (end - start) / 1000.0
        steps[key] += 1
    total = sum(secs.values())
    print(f"{len(edges)} steps, {total:.0f} s of step time")
    for key, s in secs.most_common():
        print(f"  {key[0]:6} {key[1]:38} {steps[key]:5} steps {s:8.0f} s {100 * s / total:5.1f} %")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/.ninja_log")

#!/usr/bin/env python3
"""Runs checktranslations --json on the examples and every corpus set and
checks that each document parses and agrees with itself."""
import json
import os
import subprocess
import sys

def check(exe, cwd, args):
    result = subprocess.run([exe, "--json"] + args, cwd=cwd, capture_output=True)
    doc = json.loads(result.stdout.decode("utf-8"))
    assert doc["status"] == result.returncode, (args, doc["status"], result.returncode)
    kinds = [d["kind"] for d in doc["diagnostics"]]
    for kind in ("error", "warning", "note"):
        assert kinds.count(kind) == doc["totals"][kind + "s"], (args, kind)
    kept = sum(f.get("kept", 0) for f in doc["files"])
    assert kept == doc["totals"]["kept"], args

def main():
    exe, corpus, examples = sys.argv[1:4]
    check(exe, examples, ["de.po", "fr.po", "pl.po", "iso-8859-2.cp"])
    sets = os.path.join(corpus, "sets")
    if not os.path.isdir(sets):
        print("corpus folder not found: " + corpus)
        return 77
    for name in sorted(os.listdir(sets)):
        with open(os.path.join(sets, name)) as f:
            args = [line.strip() for line in f if line.strip()]
        check(exe, corpus, args)
    return 0

if __name__ == "__main__":
    sys.exit(main())

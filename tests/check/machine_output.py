#!/usr/bin/env python3
"""Runs checktranslations --format=sarif and --format=github on fixtures, the
examples and every corpus set: each SARIF log must validate against the
SARIF 2.1.0 schema excerpt beside this file and name the same diagnostics as
the JSON document; each GitHub line must be a workflow command of the
documented form; the problem matcher in docs/ must read every diagnostic
line of the text output. Needs Debian's python3-jsonschema (run it with
/usr/bin/python3)."""
import json
import os
import re
import subprocess
import sys
import tempfile

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
# ::error file=F,line=L,col=C,title=CODE::TEXT (the archive's without file,
# line and col: it is no file of the repository); a property value escapes
# %, CR, LF, ":" and ",", the text %, CR and LF.
GITHUB = re.compile(r"^::(error|warning|notice) (file=[^,:\r\n]+(,line=[1-9][0-9]*(,col=[1-9][0-9]*)?)?,)?"
                    r"title=[a-z0-9-]+::[^\r\n]*$")


with open(os.path.join(HERE, "..", "..", "docs", "checktranslations-matcher.json")) as f:
    MATCHER = re.compile(json.load(f)["problemMatcher"][0]["pattern"][0]["regexp"])


def run(exe, cwd, args):
    return subprocess.run([exe] + args, cwd=cwd, capture_output=True)


def check(exe, validator, cwd, args):
    sarif = run(exe, cwd, ["--format=sarif"] + args)
    log = json.loads(sarif.stdout.decode("utf-8"))
    errors = sorted(validator.iter_errors(log), key=str)
    assert not errors, (args, [e.message for e in errors[:3]])
    doc = json.loads(run(exe, cwd, ["--json", "--verbose"] + args).stdout.decode("utf-8"))
    results = log["runs"][0]["results"]
    rules = log["runs"][0]["tool"]["driver"]["rules"]
    # What the text lists by default: errors, warnings and the notes that
    # are not of normal gettext life.
    quiet = {"untranslated", "fuzzy", "plural-collapsed"}
    listed = [d for d in doc["diagnostics"] if d["kind"] != "note" or d["code"] not in quiet]
    assert len(results) == len(listed), (args, len(results), len(listed))
    for result, diagnostic in zip(results, listed):
        assert result["ruleId"] == diagnostic["code"], args
        assert rules[result["ruleIndex"]]["id"] == result["ruleId"], args
        assert result["level"] == diagnostic["kind"], args
        region = result["locations"][0]["physicalLocation"].get("region", {})
        assert region.get("startLine") == diagnostic["line"], args
        assert len(result.get("relatedLocations", [])) == len(diagnostic.get("related", [])), args
    assert sarif.returncode == doc["status"], args

    text = run(exe, cwd, args).stdout.decode("utf-8", "replace").splitlines()
    matched = [MATCHER.match(line) for line in text]
    diagnostics = [m for m in matched if m]
    # The text counts the redundant-context and archive-size notes without
    # listing them, and says each multibyte-charset note once.
    counted = {"redundant-context", "archive-size"}
    in_text = []
    said = set()
    for d in listed:
        if d["kind"] == "note" and d["code"] in counted:
            continue
        if d["kind"] == "note" and d["code"] == "multibyte-charset":
            if d["message"] in said:
                continue
            said.add(d["message"])
        in_text.append(d)
    # Each listed diagnostic, and each related note line after one.
    related = sum(len(d.get("related", [])) for d in in_text)
    assert len(diagnostics) == len(in_text) + related, (args, len(diagnostics), len(in_text))
    for line, m in zip(text, matched):
        if m is None:
            assert line.startswith("total: ") or ": " in line and not line.endswith("]"), (args, line)

    github = run(exe, cwd, ["--format=github"] + args)
    lines = github.stdout.decode("utf-8").splitlines()
    assert len(lines) == len(listed), (args, len(lines), len(listed))
    for line, diagnostic in zip(lines, listed):
        assert GITHUB.match(line), (args, line)
        assert ("file=" in line) == (diagnostic["file"] != "translations.dat"), (args, line)


def main():
    exe, corpus, examples = sys.argv[1:4]
    with open(os.path.join(HERE, "sarif-schema-2.1.0-excerpt.json")) as f:
        schema = json.load(f)
    validator = jsonschema.Draft4Validator(schema, format_checker=jsonschema.FormatChecker())
    check(exe, validator, examples, ["de.po", "fr.po", "pl.po", "iso-8859-2.cp", "notes.txt"])
    with tempfile.TemporaryDirectory() as work:
        # A duplicate with its related location, a byte column, a message
        # with a comma, a colon and a percent sign, and a name with a space.
        with open(os.path.join(work, "x y.po"), "wb") as f:
            f.write(b'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=ASCII\\n"\n\n'
                    b'#, c-format\nmsgid "a, b: %d"\nmsgstr "\\q %s"\n\nmsgid "a, b: %d"\n'
                    b'msgstr "c"\n')
        check(exe, validator, work, ["x y.po", "--", "--version"])
        # The base's own diagnostic comes first, at its path.
        check(exe, validator, work, ["--base", "no base.dat", "x y.po"])
        out = run(exe, work, ["--format=github", "--base", "no base.dat", "x y.po"]).stdout.decode("utf-8")
        assert out.startswith("::error file=no base.dat,title=base-refused::the base does not load: "), out
        out = run(exe, work, ["--format=github", "x y.po"]).stdout.decode("utf-8")
        assert "::error file=x y.po,line=6,title=format-mismatch::c-format entry \"a, b: %25d\"" in out, out
        assert "::warning file=x y.po,line=7,col=9,title=unsupported-escape::" in out, out
    sets = os.path.join(corpus, "sets")
    if not os.path.isdir(sets):
        print("corpus folder not found: " + corpus)
        return 77
    for name in sorted(os.listdir(sets)):
        with open(os.path.join(sets, name)) as f:
            args = [line.strip() for line in f if line.strip()]
        check(exe, validator, corpus, args)
    return 0


if __name__ == "__main__":
    sys.exit(main())

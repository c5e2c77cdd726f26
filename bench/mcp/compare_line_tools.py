#!/usr/bin/env python3
"""Runs one sequence of MCP tool calls with two builds of ozl_cli and compares them.

The sequence adds and deletes lines of every type between changes of the
lines' rows, calls the list tools, check_model and generate after them and
saves the project. Both builds run in the same folder (moved aside after each
run), so that paths in the answers agree. Every answer, the generated files
(generation dates masked) and `sqlite3 P .dump` of the saved project with
the rowids of every table's rows are compared (dates masked: the save writes its time); anything that differs is
printed and the script exits with 1.

    compare_line_tools.py PROJECT.pxap BEFORE_BIN_DIR AFTER_BIN_DIR [WORK_DIR]

A BIN_DIR holds ozl_cli and the libraries it loads (a copy of a build's bin/
folder keeps an earlier build for the comparison).
"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def sequence():
    """The tool calls, as (tool, arguments)."""
    # A project with a line 3 loses it first: what the lists of per-line
    # settings hold past line 2 goes with it, for every line.
    calls = [("check_model", {}), ("list_lines", {}), ("delete_line", {"line": 3}),
             ("generate", {"outputPath": "{run}/generated"})]
    kinds = ["RawCAN", "J1939", "CANopen", "CANopen+J1939", "J1939+RawCAN", "CANopen+RawCAN"]
    for i, kind in enumerate(kinds):
        calls.append(("add_line", {"line": 100 + i, "lineType": kind, "name": "Line %d" % i, "isMaster": i % 2 == 0}))
    calls += [
        # Refused calls.
        ("add_line", {"line": 0, "lineType": "RawCAN"}),
        ("add_line", {"line": 110, "lineType": "Nothing"}),
        ("add_line", {"line": 300, "lineType": "RawCAN"}),
        ("delete_line", {"line": 250}),
        ("get_line", {"line": 101}),
        ("list_lines", {}),
        ("check_model", {}),
        # Rows of the new lines and of the old ones between line changes.
        ("add_index", {"line": 102, "index": 0x2000, "name": "Added", "objectType": "Variable", "dataType": 7}),
        ("add_subindex", {"line": 102, "index": 0x2000, "sub": 0, "name": "Value", "dataType": 7}),
        ("add_pgn", {"line": 101, "pgn": 0x3FF00, "direction": "Transmit", "name": "New"}),
        ("add_spn", {"line": 101, "pgn": 0x3FF00, "direction": "Transmit", "spn": 520000, "name": "S",
                     "dataType": 5, "bitSize": 8, "varname": "s_new"}),
        ("add_can_id", {"line": 100, "canId": 0x321, "direction": "Transmit", "name": "Id"}),
        ("add_line", {"line": 111, "lineType": "RawCAN"}),
        ("delete_line", {"line": 101}),
        ("add_index", {"line": 0, "index": 0x5000, "name": "Bench", "objectType": "Record", "dataType": 5}),
        ("add_line", {"line": 112, "lineType": "CANopen"}),
        ("delete_index", {"line": 0, "index": 0x5000}),
        ("delete_line", {"line": 100}),
        ("add_line", {"line": 100, "lineType": "RawCAN"}),
        ("add_pgn", {"line": 1, "pgn": 0x3FF01, "direction": "Receive", "name": "Old line"}),
        ("delete_line", {"line": 112}),
        ("add_line", {"line": 101, "lineType": "J1939"}),
        ("set_index_name", {"line": 102, "index": 0x2000, "name": "Renamed"}),
        ("delete_line", {"line": 111}),
        ("add_line", {"line": 3, "lineType": "J1939"}),
        ("delete_line", {"line": 2}),
        ("add_line", {"line": 2, "lineType": "CANopen+RawCAN"}),
        ("list_lines", {}),
        ("get_line", {"line": 3}),
        ("list_pgns", {"line": 3}),
        ("list_can_ids", {"line": 100}),
        ("list_indices", {"line": 102}),
        ("check_model", {}),
    ]
    for line in (100, 101, 102, 103, 104, 105, 3):
        calls.append(("delete_line", {"line": line}))
    calls += [("check_model", {}), ("list_lines", {}), ("generate", {"outputPath": "{run}/generated"}),
              ("check_model", {}), ("save_project", {})]
    return calls


def run(binary_dir, project, folder):
    """Runs the sequence in `folder`; returns the answers."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "generated"))
    path = os.path.join(folder, "project.pxap")
    shutil.copy(project, path)
    env = dict(os.environ, LD_LIBRARY_PATH=binary_dir, QT_QPA_PLATFORM="offscreen")
    server = subprocess.Popen([os.path.join(binary_dir, "ozl_cli"), "--edition=can", "--mcp"], cwd=folder, env=env,
                              stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    answers = []

    def call(number, method, params):
        request = {"jsonrpc": "2.0", "id": number, "method": method, "params": params}
        server.stdin.write(json.dumps(request) + "\n")
        server.stdin.flush()
        while True:
            line = server.stdout.readline()
            if not line:
                return "(no answer)"
            answer = json.loads(line)
            if answer.get("id") == number:
                return line.rstrip("\n")

    call(0, "initialize", {})
    answers.append(("open_project", call(1, "tools/call", {"name": "open_project", "arguments": {"path": path}})))
    for number, (tool, arguments) in enumerate(sequence(), start=2):
        arguments = {k: (v.replace("{run}", folder) if isinstance(v, str) else v) for k, v in arguments.items()}
        answers.append((tool, call(number, "tools/call", {"name": tool, "arguments": arguments})))
    server.stdin.close()
    server.wait(timeout=60)
    return answers


def masked(text):
    # Generation dates and times in the file heads.
    text = re.sub(r"\d{4}-\d{2}-\d{2}[ T]\d{2}:\d{2}(:\d{2})?", "DATE", text)
    text = re.sub(r"\d{2}\.\d{2}\.\d{4}( \d{2}:\d{2}(:\d{2})?)?", "DATE", text)
    text = re.sub(r"\b\d{2}:\d{2}(AM|PM)\b", "TIME", text)
    text = re.sub(r"\b\d{2}-\d{2}-\d{4}\b", "DATE", text)
    return re.sub(r"\b(Mon|Tue|Wed|Thu|Fri|Sat|Sun) \w{3} +\d+ \d{2}:\d{2}:\d{2} \d{4}\b", "DATE", text)


def files(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = masked(f.read().decode("utf-8", "replace"))
    return found


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    project, before, after = (os.path.abspath(a) for a in sys.argv[1:4])
    work = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else tempfile.mkdtemp()
    folder = os.path.join(work, "run")
    results = {}
    for name, binary_dir in (("before", before), ("after", after)):
        answers = run(binary_dir, project, folder)
        dump = subprocess.run(["sqlite3", os.path.join(folder, "project.pxap"), ".dump"], capture_output=True,
                              text=True, check=True).stdout
        # The dump leaves rowids out: every table's rows with theirs.
        tables = subprocess.run(["sqlite3", os.path.join(folder, "project.pxap"),
                                 "select name from sqlite_master where type = 'table' order by name"],
                                capture_output=True, text=True, check=True).stdout.split()
        dump += subprocess.run(["sqlite3", os.path.join(folder, "project.pxap")],
                               input="".join("select '%s', rowid, * from \"%s\";\n" % (t, t) for t in tables),
                               capture_output=True, text=True, check=True).stdout
        with open(os.path.join(work, name + ".dump"), "w") as f:
            f.write(dump)
        results[name] = (answers, dump, files(os.path.join(folder, "generated")))
        kept = os.path.join(work, name)
        shutil.rmtree(kept, ignore_errors=True)
        shutil.move(folder, kept)
    differences = 0
    (answers_b, dump_b, files_b), (answers_a, dump_a, files_a) = results["before"], results["after"]
    for i, ((tool, b), (_, a)) in enumerate(zip(answers_b, answers_a)):
        if masked(a) != masked(b):
            differences += 1
            print("answer %d (%s) differs:\n  before: %s\n  after:  %s" % (i, tool, b[:600], a[:600]))
    if masked(dump_a) != masked(dump_b):
        differences += 1
        print("the dumps of the saved project differ (%s/before.dump, %s/after.dump)" % (work, work))
    for name in sorted(set(files_a) | set(files_b)):
        if files_a.get(name) != files_b.get(name):
            differences += 1
            print("generated file %s differs" % name)
    errors = sum(1 for _, b in answers_b if '"isError":true' in b)
    print("%d calls (%d answered as errors), %d generated files, dump %d lines: %s" %
          (len(answers_b), errors, len(files_b), dump_b.count("\n"),
           "identical" if differences == 0 else "%d differences" % differences))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())

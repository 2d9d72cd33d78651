#!/usr/bin/env python3
"""Runs the README's shell examples in order, as a reader copies them from the
top of a fresh checkout: every command in a ``` block (the lines after "$ "
where the block shows a session, else the lines that start a program), in
one scratch folder that holds only the build (a link to it), with the built
programs on the path and what each command exports kept for the next. A command
must end with status 0, or with the N of a "# exit N" comment beside it.

What needs more than a shell cannot run here and is skipped, with the reason:
building and installing (CI does that itself), benchmarks, servers and runs
sent to the background, the pseudo-terminals they print, and a command whose
comment names what it needs ("# on a full disk", "# with two controllers
plugged in"). A window
command (tz4870 FILE) is not started; the file it opens must exist by then.

usage: readme_examples.py README BUILD_DIR
"""

import os
import re
import shlex
import subprocess
import sys
import tempfile
import time

PROGRAMS = {"tz4870-cli", "tz4870", "hx814-sim", "python3", "/usr/bin/python3", "export", "cmake", "sudo",
            "cd", "yes", "mv", "truncate", "cpack", "xvfb-run"}
ASSIGNMENT = re.compile(r"^[A-Z_][A-Z0-9_]*=")
EXIT = re.compile(r"#\s*exit (\d+)")
FENCE = re.compile(r"^(\s*)```(\w*)\s*$")


def words(command):
    try:
        return shlex.split(command, comments=True)
    except ValueError:
        return command.split()


def program(command):
    """The program a command line starts, past its VAR=value assignments."""
    for word in words(command):
        if not ASSIGNMENT.match(word):
            return word
    return ""


def is_command(line):
    first = program(line.rstrip("\\"))
    if not first and line.endswith("\\"):
        return bool(words(line.rstrip("\\")))  # assignments before the program's line
    return first in PROGRAMS or first.startswith(("build/", "scripts/"))


def blocks(readme):
    """(first line number, language, lines) of every fenced block."""
    found = []
    inside = None
    for number, line in enumerate(readme.splitlines(), 1):
        fence = FENCE.match(line)
        if fence and inside is None:
            inside = (number + 1, fence.group(2), len(fence.group(1)), [])
        elif fence and inside is not None:
            found.append((inside[0], inside[1], inside[3]))
            inside = None
        elif inside is not None:
            inside[3].append(line[inside[2]:] if line[:inside[2]].strip() == "" else line)
    return found


def commands(readme):
    """(line number, block, command) in the README's order, continuations and
    here documents joined to their command."""
    found = []
    for block, (start, language, lines) in enumerate(blocks(readme)):
        if language not in ("", "sh"):
            continue
        session = any(line.startswith("$ ") for line in lines)
        i = 0
        while i < len(lines):
            line = lines[i]
            number = start + i
            i += 1
            if session:
                if not line.startswith("$ "):
                    continue
                line = line[2:]
            elif not is_command(line):
                continue
            while line.endswith("\\") and i < len(lines):
                line += "\n" + lines[i]
                i += 1
            heredoc = re.search(r"<<'(\w+)'", line)
            if heredoc:
                while i < len(lines):
                    line += "\n" + lines[i]
                    i += 1
                    if lines[i - 1] == heredoc.group(1):
                        break
            found.append((number, block, line))
    return found


def skipped(command):
    """Why a command is not run here, or None."""
    first = program(command)
    code = command.split("#")[0].strip()
    if code.endswith("&"):
        return "runs in the background"
    if "/dev/pts" in command or "TZ4870_PORTS=" in command:
        return "needs the terminals a running hx814-sim prints"
    if first in ("sudo", "cmake", "cpack", "cd", "xvfb-run") or first.startswith(("build/", "scripts/")):
        return "builds, installs or benchmarks"
    if first == "hx814-sim" and "--help" not in command and "--version" not in command:
        return "serves until stopped"
    if first in ("yes", "mv", "truncate"):
        return "part of a run in the background"
    # "# on a full disk", "# with two controllers plugged in": what the
    # example shows needs what its comment names.
    if re.search(r"#\s*(on a|with) ", command):
        return "needs what its comment names"
    return None


def main():
    readme_path, build = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(readme_path, encoding="utf-8") as readme:
        todo = commands(readme.read())
    scratch = tempfile.mkdtemp(prefix="tz4870-readme-")
    # The top of a checkout, as the examples expect it: its build beside them.
    os.symlink(build, os.path.join(scratch, "build"))
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join(
        [f"{build}/app", f"{build}/tools/cli", f"{build}/tools/hx814-sim", env.get("PATH", "")])
    env["PYTHONPATH"] = f"{build}/python"
    env["APPDATA"] = os.path.join(scratch, "appdata")
    env["QT_QPA_PLATFORM"] = "offscreen"
    env.pop("TZ4870_SIMULATE", None)
    failures = []
    ran = 0
    background = set()
    for number, block, command in todo:
        reason = skipped(command)
        if reason == "runs in the background":
            background.add(block)
        elif reason is None and block in background:
            reason = "part of a run in the background"
        if reason:
            print(f"README:{number}: skipped ({reason}): {command.splitlines()[0]}")
            continue
        if program(command) == "tz4870" and not re.search(r"\s--?\w", command.split("#")[0]):
            line = words(command)
            for name in line[line.index("tz4870") + 1:]:
                if not os.path.exists(os.path.join(scratch, name)):
                    failures.append(f"README:{number}: {command}\n  opens {name}, which no example before it made")
            continue
        expected = int(EXIT.search(command).group(1)) if EXIT.search(command) else 0
        ran += 1
        began = time.monotonic()
        # One shell's state for the whole README, as a reader's terminal keeps
        # it: what a command exports, the next ones see.
        kept = os.path.join(scratch, ".environment")
        script = f"{command}\nstatus=$?\nenv -0 > {shlex.quote(kept)}\nexit $status\n"
        try:
            done = subprocess.run(["bash", "-c", script], cwd=scratch, env=env, capture_output=True, text=True,
                                  timeout=180)
            status, stderr = done.returncode, done.stderr
            with open(kept, encoding="utf-8", errors="replace") as exported:
                env = dict(entry.split("=", 1) for entry in exported.read().split("\0") if "=" in entry)
        except subprocess.TimeoutExpired:
            status, stderr = "a time-out", ""
        if time.monotonic() - began > 2:
            print(f"README:{number}: {time.monotonic() - began:.1f} s: {command.splitlines()[0]}")
        if status != expected:
            failures.append(f"README:{number}: {command}\n  ended with {status}, not {expected}\n"
                            + "".join(f"  | {line}\n" for line in stderr.splitlines()[-5:]))
    print(f"{ran} commands run in {scratch}")
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        subprocess.run(["rm", "-rf", scratch])
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Kills the real program with SIGKILL again and again and checks its files.

Run inside an X server (scripts/kill-attack.sh starts one): kill_attack.py
BINARY [KILLS] [SEED]. The program runs in a fresh folder of its own. Each
round starts it and kills it (kill -9) in one of these ways:

  start-up   at a random moment from launch on; a deleted or damaged record
             file beforehand makes the start-up write a fresh one
  menu       at a random moment while volumes are chosen from the menu
  at-save    the moment an inotify watcher on data/ sees a step of a write:
             the open of the old file, a new name appearing (a temporary or
             the new file), the rename over the old one, the close of the
             old file; the watcher kills from inside its read loop

Half the runs have O_TMPFILE refused (a preloaded shim), as on a file system
without unnamed files, so that their writes go through named temporaries.

After every kill both files must be whole: flipwell.sav 24 bytes whose
checksum holds and whose ranking is ordered, flipwell.ini with its [SETTING]
section of three numbers and the untouched section it started with. After
the next start has reached its window (its start-up sweep is then done) no
temporary may be left in data/. The figures are printed at the end; the exit
status is 1 if any check failed.
"""
import ctypes
import os
import random
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time

IN_MODIFY = 0x2
IN_CLOSE_NOWRITE = 0x10
IN_OPEN = 0x20
IN_MOVED_TO = 0x80
IN_CREATE = 0x100
IN_ISDIR = 0x40000000
EVENT_NAMES = {IN_OPEN: "open", IN_CREATE: "name created", IN_MOVED_TO: "renamed over",
               IN_CLOSE_NOWRITE: "old file closed"}

# The record file's checksum constants (store/record_file.h).
CHECKSUM_INITIAL = 0x2F1C3B5D
CHECKSUM_MULTIPLIER = 7919
CHECKSUM_ADDEND = 104729
CHECKSUM_MODULUS = 2147483647

KEEP_SECTION = "[KEEP]\nmine = the player's own line\n"
TEMP_MARK = ".tmp-"

libc = ctypes.CDLL(None, use_errno=True)


class Watcher:
    """An inotify watch on a folder; fires on the first event of a kind for a
    name that starts with one of the data files' names."""

    def __init__(self, folder, mask):
        self.fd = libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        if self.fd < 0 or libc.inotify_add_watch(self.fd, folder.encode(), mask) < 0:
            raise OSError(ctypes.get_errno(), "inotify")

    def wait(self, names, deadline):
        """The first matching event's (mask, name), or None at the deadline."""
        while time.time() < deadline:
            ready, _, _ = select.select([self.fd], [], [], 0.05)
            if not ready:
                continue
            data = os.read(self.fd, 65536)
            pos = 0
            while pos < len(data):
                _, mask, _, length = struct.unpack_from("iIII", data, pos)
                name = data[pos + 16:pos + 16 + length].rstrip(b"\0").decode(errors="replace")
                pos += 16 + length
                if any(name.startswith(n) for n in names):
                    return mask, name
        return None

    def close(self):
        os.close(self.fd)


def event_name(hit):
    """What an at-save kill landed on: the step a watcher's hit saw."""
    if hit is None:
        return "no write seen"
    return EVENT_NAMES.get(hit[0] & ~IN_ISDIR, hit[0])


def checksum(entries):
    acc = CHECKSUM_INITIAL
    for b in struct.pack("<5i", *entries):
        acc = (acc + b * b * CHECKSUM_MULTIPLIER + CHECKSUM_ADDEND) % CHECKSUM_MODULUS
    return acc


def record_image(entries):
    return struct.pack("<I5i", checksum(entries), *entries)


def check_record(path):
    """None when the record file is whole, else what is wrong with it."""
    if not os.path.exists(path):
        return None  # a kill before the first write; start-up makes it
    data = open(path, "rb").read()
    if len(data) != 24:
        return f"record file of {len(data)} bytes"
    stored, *entries = struct.unpack("<I5i", data)
    if stored != checksum(entries):
        return f"record checksum does not hold: {entries}"
    used = [e for e in entries if e != 0]
    if used != sorted(used) or entries[len(used):] != [0] * (5 - len(used)):
        return f"ranking out of order: {entries}"
    return None


def check_settings(path):
    if not os.path.exists(path):
        return "settings file missing"
    text = open(path, "rb").read().decode(errors="replace")
    if KEEP_SECTION not in text:
        return f"the player's section is gone: {text!r}"
    match = re.search(r"\[SETTING\]\n((?:[A-Z]+ = -?\d+\n)*)", text)
    if not match:
        return f"no whole [SETTING] section: {text!r}"
    keys = [line.split(" = ")[0] for line in match.group(1).splitlines()]
    if sorted(keys) != ["BGM", "SE", "ZOOM"]:
        return f"[SETTING] holds {keys}: {text!r}"
    return None


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if TEMP_MARK in n)


# Preloaded into half the runs: a file system without unnamed files (no
# O_TMPFILE), where every write goes through a named temporary.
NO_HIDDEN_FILES_C = r"""
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
static int pass(const char* name, const char* path, int flags, va_list args) {
  int (*real)(const char*, int, ...) = (int (*)(const char*, int, ...))dlsym(RTLD_NEXT, name);
  if ((flags & O_TMPFILE) == O_TMPFILE) { errno = EOPNOTSUPP; return -1; }
  mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
  return real(path, flags, mode);
}
int open(const char* path, int flags, ...) {
  va_list a; va_start(a, flags); int r = pass("open", path, flags, a); va_end(a); return r;
}
int open64(const char* path, int flags, ...) {
  va_list a; va_start(a, flags); int r = pass("open64", path, flags, a); va_end(a); return r;
}
"""


def build_no_hidden_files():
    folder = tempfile.mkdtemp(prefix="flipwell-attack-shim-")
    source = os.path.join(folder, "no_hidden_files.c")
    library = os.path.join(folder, "no_hidden_files.so")
    with open(source, "w") as f:
        f.write(NO_HIDDEN_FILES_C)
    subprocess.run(["cc", "-shared", "-fPIC", "-O2", "-o", library, source, "-ldl"], check=True)
    return library


def environment():
    env = dict(os.environ)
    env["ALSOFT_DRIVERS"] = "null"
    env["XDG_RUNTIME_DIR"] = tempfile.mkdtemp(prefix="flipwell-attack-runtime-")
    env.pop("QT_LOGGING_RULES", None)
    return env


def find_window(process, deadline):
    while time.time() < deadline and process.poll() is None:
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                              "--name", "^Flipwell$"], capture_output=True, text=True).stdout.split()
        if out:
            return out[0]
        time.sleep(0.02)
    return None


def key(window, *names):
    subprocess.run(["xdotool", "key", "--window", window, *names], capture_output=True)


def choose_volume(window, rng):
    """One volume from the menu by keyboard, as a player would."""
    key(window, rng.choice(["alt+s", "alt+b"]))
    time.sleep(0.05)
    key(window, *["Down"] * rng.randint(1, 9), "Return")


def main():
    # A copy of its own, so that a rebuild meanwhile does not pull it away.
    binary = os.path.join(tempfile.mkdtemp(prefix="flipwell-attack-bin-"), "flipwell")
    shutil.copy2(os.path.abspath(sys.argv[1]), binary)
    kills = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(sys.argv[3]) if len(sys.argv) > 3 else int(time.time())
    rng = random.Random(seed)
    folder = tempfile.mkdtemp(prefix="flipwell-attack-")
    data = os.path.join(folder, "data")
    os.mkdir(data)
    ini = os.path.join(data, "flipwell.ini")
    sav = os.path.join(data, "flipwell.sav")
    with open(ini, "w") as f:
        f.write("[SETTING]\nSE = 80\nBGM = 70\nZOOM = 0\n" + KEEP_SECTION)
    with open(sav, "wb") as f:
        f.write(record_image([31, 35, 40, 0, 0]))
    env = environment()
    named_env = dict(env, LD_PRELOAD=build_no_hidden_files())
    scratch = [folder, os.path.dirname(binary), env["XDG_RUNTIME_DIR"],
               os.path.dirname(named_env["LD_PRELOAD"])]
    errors = os.path.join(folder, "stderr.txt")  # the last run's, outside data/
    print(f"seed {seed}, folder {folder}")

    failures = []
    figures = {"start-up": 0, "menu": 0, "at-save": 0, "without unnamed files": 0,
               "record recreated": 0, "temporaries left": 0,
               "temporaries left without unnamed files": 0, "swept": 0, "kill found it gone": 0}
    landed = {}
    must_sweep = []  # temporaries a kill left, to be gone after the next start
    kill = 0
    while kill < kills:
        mode = rng.choice(["start-up", "menu", "at-save", "at-save"])
        # A start after a kill that left temporaries must reach its window,
        # where its sweep is over.
        if must_sweep and mode == "start-up":
            mode = "menu"
        recreate = rng.random() < 0.3 and not must_sweep
        damaged = None  # the cut record file we made, until the program replaces it
        if recreate:
            if rng.random() < 0.5 or not os.path.exists(sav):
                os.remove(sav) if os.path.exists(sav) else None
            else:
                with open(sav, "r+b") as f:
                    f.truncate(rng.randint(0, 23))
                damaged = open(sav, "rb").read()
        watch = None
        event_mask = 0
        if mode == "at-save":
            # A missing file is made by giving the new one its name, nothing else.
            event_mask = rng.choice([IN_OPEN, IN_CREATE, IN_MOVED_TO, IN_CLOSE_NOWRITE])
            if recreate and damaged is None:
                event_mask = IN_CREATE
            watch = Watcher(data, event_mask)
        named = rng.random() < 0.5
        if named:
            figures["without unnamed files"] += 1
        process = subprocess.Popen([binary], cwd=folder, env=named_env if named else env,
                                   stdout=subprocess.DEVNULL, stderr=open(errors, "wb"))
        start = time.time()
        window = None
        what = mode
        if mode == "start-up":
            time.sleep(rng.uniform(0.0, 1.0))
        else:
            # At-save kills at start-up only for a record being recreated;
            # otherwise they wait for a menu change's write.
            names = ["flipwell.sav"] if recreate else []
            if mode == "at-save" and names:
                hit = watch.wait(names, start + 10)
                what = f"at-save record {event_name(hit)}"
            if process.poll() is None and not (mode == "at-save" and names):
                window = find_window(process, start + 20)
                if window is None:
                    failures.append(f"round {kill}: no window")
                else:
                    left = temporaries(data)
                    if must_sweep:
                        if left:
                            failures.append(f"round {kill}: the start left {left} (killed earlier)")
                        else:
                            figures["swept"] += len(must_sweep)
                        must_sweep = []
                    if mode == "menu":
                        end = time.time() + rng.uniform(0.05, 1.5)
                        while time.time() < end:
                            choose_volume(window, rng)
                            time.sleep(rng.uniform(0.0, 0.2))
                    else:
                        # Drain what the start-up did, then watch one menu write.
                        watch.close()
                        watch = Watcher(data, event_mask)
                        # A volume already set writes nothing: choose again
                        # until a write shows.
                        hit = None
                        end = time.time() + 10
                        while hit is None and time.time() < end:
                            choose_volume(window, rng)
                            hit = watch.wait(["flipwell.ini"], time.time() + 0.3)
                        what = f"at-save settings {event_name(hit)}"
        alive = process.poll() is None
        if alive:
            process.send_signal(signal.SIGKILL)
        process.wait()
        if watch is not None:
            watch.close()
        if not alive:
            figures["kill found it gone"] += 1
            failures.append(f"round {kill}: the program had ended with {process.returncode} ({what}): "
                            f"{open(errors, errors='replace').read()!r}")
        figures[mode] += 1
        if recreate:
            figures["record recreated"] += 1
        landed[what] = landed.get(what, 0) + 1
        ours = damaged is not None and os.path.exists(sav) and open(sav, "rb").read() == damaged
        for problem in (None if ours else check_record(sav), check_settings(ini)):
            if problem:
                failures.append(f"round {kill} ({what}): {problem}")
        left = temporaries(data)
        if left:
            figures["temporaries left" if not named else "temporaries left without unnamed files"] += \
                len(set(left) - set(must_sweep))
            must_sweep = left
        kill += 1
        if kill % 20 == 0:
            print(f"{kill} kills, {len(failures)} failures", flush=True)

    # A last start and a clean quit: the folder holds the two files alone.
    process = subprocess.Popen([binary], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                               stderr=open(errors, "wb"))
    window = find_window(process, time.time() + 20)
    if window is not None:
        key(window, "Escape")
    try:
        code = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        code = "hung"
    if code != 0:
        failures.append(f"the last run ended with {code}: {open(errors, errors='replace').read()!r}")
    if must_sweep:
        figures["swept"] += 0 if temporaries(data) else len(must_sweep)
    if sorted(os.listdir(data)) != ["flipwell.ini", "flipwell.sav"]:
        failures.append(f"data/ holds {sorted(os.listdir(data))} at the end")
    for problem in (check_record(sav), check_settings(ini)):
        if problem:
            failures.append(f"at the end: {problem}")

    print(f"{kills} kills: " + ", ".join(f"{k} {v}" for k, v in figures.items()))
    for name, count in sorted(landed.items()):
        print(f"  {count:4d}  {name}")
    print("data/ at the end:", sorted(os.listdir(data)))
    for failure in failures:
        print("FAILED:", failure)
    if failures:
        print(f"{len(failures)} failures; the folder is kept")
        return 1
    for made in scratch:
        shutil.rmtree(made, ignore_errors=True)
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())

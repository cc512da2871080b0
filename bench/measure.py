#!/usr/bin/env python3
"""Whole-process figures of the game, measured from outside under Xvfb.

Run by scripts/measure.sh inside an Xvfb of its own (tests/e2e/with_xvfb.sh),
with ALSOFT_DRIVERS=null. Each figure is taken several times and the median
reported:

- start-up: launch to the first top-level window mapped (the same probe for
  the game and for the desktop card games it is compared with), launch to the
  table green on screen, and launch to the first presented frame (from the
  frame-trace variant);
- start-up beside the floor: launch to the window's map event and to the
  first pixels of the game area that are not black (MIT-SHM), for the game
  and the bare Qt window in interleaved rounds, free and pinned to two
  cores, with the game's figure less the floor's per round;
- peak memory: VmHWM at the idle title, for the game and the comparisons,
  and after a whole game played by mouse to its result screen;
- side by side: each start-up and memory figure of the game as the median
  of its per-round ratios to the Qt floor and to each desktop game;
- CPU at the idle title: utime + stime over a window of seconds, for the game,
  the busy-waiting variant, the variant that repaints every frame, and the
  comparisons; the X server's share during the same window beside it;
- frame pacing: intervals between frame starts at the title and in play, and
  how many lie within 16 +/- 1 ms; clicks and the frame that shows them;
- a click's latency: from the press to the first changed pixel of the card's
  cell, read through MIT-SHM (flipwell_pixel_probe), and to the start of the
  card's sound, through OpenAL Soft's wave writer, on the game as built;
- the Google benchmarks (frame cost, sprite queue flush against the exchange
  sort).

Each of the game's figures must be taken: a step that fails, or leaves one
of them out, is named at the end, and the run ends with status 1 after the
tables of what was taken. --quick takes every step once and briefly, without
the comparison games, and times the frames of the game's own loop only; the
test suite runs it so that no step breaks unseen. Its figures say nothing.
"""
import argparse
import contextlib
import json
import os
import platform as host_platform
import re
import shutil
import signal
import statistics
import subprocess
import struct
import sys
import tempfile
import threading
import time

TABLE_GREEN = "22b14c"
SLOT_US = 16000  # the frame's slot, 1000 / 60 ms in whole milliseconds
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")

# The desktop card games the start-up and memory figures are set beside.
COMPARISONS = [
    ("lmemory", "/usr/games/lmemory"),
    ("aisleriot", "/usr/games/sol"),
    ("kpat", "/usr/games/kpat"),
]


def log(*parts):
    print(*parts, file=sys.stderr, flush=True)


def median(values):
    values = [v for v in values if v is not None]
    return statistics.median(values) if values else None


class Program:
    """One launch of a program through the probe, in its own folder and home."""

    def __init__(self, probe, binary, folder, env, colour=None, timeout=20, pixels=False, cores=None):
        self.stderr_path = os.path.join(folder, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")
        # Pinned, the probe and the program it starts share the cores named.
        command = (["taskset", "-c", cores] if cores else []) + [probe, "--timeout", str(timeout)]
        if colour:
            command += ["--colour", colour]
        if pixels:
            command += ["--pixels"]
        command += ["--", binary]
        self.probe = subprocess.Popen(command, cwd=folder, env=env, stdout=subprocess.PIPE,
                                      stderr=self.stderr, text=True)
        self.facts = {}
        wanted = {"pid", "launch-ns", "map-ns", "window"}
        if colour:
            wanted.add("colour-ns")
        if pixels:
            wanted |= {"pixels-ns", "pixels-poll-us"}
        while not wanted <= self.facts.keys():
            line = self.probe.stdout.readline()
            if not line:
                break
            key, _, value = line.strip().partition(" ")
            self.facts[key] = int(value)
            if key == "map-ns" and int(value) < 0:
                break
        self.pid = self.facts.get("pid")

    def mapped(self):
        return self.facts.get("map-ns", -1) > 0

    def ms_after_launch(self, key):
        value = self.facts.get(key, -1)
        return (value - self.facts["launch-ns"]) / 1e6 if value > 0 else None

    def alive(self):
        return self.probe.poll() is None

    def stop(self):
        """Ends the program we started, by its id."""
        if self.alive() and self.pid:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        try:
            self.probe.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.kill(self.pid, signal.SIGKILL)
            self.probe.wait(timeout=10)
        self.stderr.close()

    def wait_exit(self, timeout=15):
        try:
            self.probe.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.stop()
            return False
        self.stderr.close()
        return True

    def stderr_lines(self):
        with open(self.stderr_path, errors="replace") as f:
            return f.read().splitlines()


class WaveWriterClock:
    """OpenAL Soft's wave writer as a program's sound output, and when each
    sample it wrote was mixed, on the monotonic clock.

    The writer mixes in real time, a period at a time, once the period's last
    sample is due, and appends it to the file; so the file's size, read as it
    grows, tells the wall-clock time of its samples: sample n is due at the
    writer's start plus n / rate, and no byte is written before its sample
    was due. The start is the least of (time seen - samples written / rate)
    over every growth of the file. A short period (64 samples, 1.3 ms at
    48 kHz) keeps the writer close to real time; stdio's buffer makes the
    file grow in steps of a few kB, each seen within a fraction of a
    millisecond. The time a sound is heard through a real output adds that
    output's buffer, which the writer does not have."""

    RATE = 48000
    PERIOD = 64

    def __init__(self, folder):
        self.path = os.path.join(folder, "sound-output.wav")
        self.conf = os.path.join(folder, "alsoft-wave.conf")
        with open(self.conf, "w") as f:
            f.write(f"[general]\nfrequency = {self.RATE}\nperiod_size = {self.PERIOD}\n"
                    f"sample-type = int16\nchannels = stereo\ndither = false\n[wave]\nfile = {self.path}\n")
        self.growth = []  # (monotonic ns, file size) whenever the size changed
        self.stopping = threading.Event()
        self.thread = None
        self.origin_ns = None
        self.samples = None  # the first channel's samples
        self.rate = self.RATE

    def env(self):
        return {"ALSOFT_DRIVERS": "wave", "ALSOFT_CONF": self.conf}

    def start(self):
        """Watches the file from before the program opens its output."""
        with contextlib.suppress(FileNotFoundError):
            os.remove(self.path)
        self.growth = []
        self.stopping.clear()
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        last = None
        while not self.stopping.is_set():
            try:
                size = os.stat(self.path).st_size
            except FileNotFoundError:
                size = None
            now = time.monotonic_ns()
            if size is not None and size != last:
                self.growth.append((now, size))
                last = size
            time.sleep(0.0003)

    def stop(self):
        """After the program has ended (and the writer closed the file):
        reads the samples and works out when the first was due."""
        self.stopping.set()
        self.thread.join(timeout=10)
        with open(self.path, "rb") as f:
            data = f.read()
        if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
            raise RuntimeError("the wave writer wrote no wave file")
        position, fmt, start = 12, None, None
        while position + 8 <= len(data):
            chunk, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
            if chunk == b"fmt ":
                fmt = struct.unpack_from("<HHIIHH", data, position + 8)
            elif chunk == b"data":
                start = position + 8
                break
            position += 8 + size
        if fmt is None or start is None or fmt[5] != 16:
            raise RuntimeError("the wave file is not 16-bit samples")
        channels, self.rate, align = fmt[1], fmt[2], fmt[4]
        frames = (len(data) - start) // align
        everything = struct.unpack_from(f"<{frames * channels}h", data, start)
        self.samples = everything[::channels]
        # No byte is written before its sample was due: each growth seen
        # bounds the start from above, and the tightest bound is taken.
        bounds = [seen - (size - start) // align * 1e9 / self.rate for seen, size in self.growth if size > start]
        if not bounds:
            raise RuntimeError("the wave file was not seen growing")
        self.origin_ns = min(bounds)

    def sound_after(self, press_ns, quiet_ms=100, within_ms=600):
        """When the first sound after the press was due: the first sample
        not silent from a little before the press on (the press may arrive
        before the time taken after it), or None when the output was not
        silent for quiet_ms before it or stayed silent."""
        first = int((press_ns - self.origin_ns) * self.rate / 1e9) - self.rate // 200
        quiet_from = max(0, first - quiet_ms * self.rate // 1000)
        if first <= 0 or any(abs(v) > 1 for v in self.samples[quiet_from:first]):
            return None
        for index in range(first, min(len(self.samples), first + within_ms * self.rate // 1000)):
            if abs(self.samples[index]) > 1:
                return self.origin_ns + index * 1e9 / self.rate
        return None


def proc_status_kb(pid, field):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except FileNotFoundError:
        pass
    return None


def cpu_seconds(pid):
    """utime + stime of every thread of the process, in seconds."""
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except FileNotFoundError:
        return None
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def thread_cpu_seconds(pid):
    """Time on a processor per thread, in seconds, keyed by the thread's name;
    the thread that runs main() (the frame loop) is "main", and threads that
    kept the program's own name are "other". From the scheduler's nanosecond
    count where there is one (a thread that wakes rarely may not reach one
    tick of utime + stime in a whole window), else utime + stime."""
    out = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return out
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat") as f:
                text = f.read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        if task == str(pid):
            comm = "main"
        elif comm == process_name(pid):
            comm = "other"
        fields = text.rsplit(")", 1)[1].split()
        seconds = (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                seconds = int(f.read().split()[0]) / 1e9
        except (OSError, ValueError, IndexError):
            pass
        out[comm] = out.get(comm, 0.0) + seconds
    return out


def run_time_seconds(pid):
    """Time on a processor of every live thread, from the scheduler's own
    nanosecond count (exact, where utime and stime are sampled at the tick)."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except FileNotFoundError:
        return None
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue
    return total / 1e9


def process_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as f:
            return f.read().strip()
    except OSError:
        return ""


def find_x_server():
    """The Xvfb started beside us (a child of our parent shell)."""
    parent = os.getppid()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                text = f.read()
        except OSError:
            continue
        comm = text[text.index("(") + 1:text.rindex(")")]
        ppid = int(text.rsplit(")", 1)[1].split()[1])
        if comm == "Xvfb" and ppid == parent:
            return int(entry)
    return None


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


class Measure:
    def __init__(self, args):
        self.args = args
        self.bench_dir = os.path.join(args.build, "bench")
        self.probe = os.path.join(self.bench_dir, "flipwell_launch_probe")
        self.game = os.path.join(args.build, "flipwell")
        self.trace = os.path.join(self.bench_dir, "flipwell_frame_trace")
        self.spin = os.path.join(self.bench_dir, "flipwell_spin_trace")
        self.repaint = os.path.join(self.bench_dir, "flipwell_repaint_trace")
        self.qt_baseline = os.path.join(self.bench_dir, "flipwell_qt_baseline")
        self.openal_probe = os.path.join(self.bench_dir, "flipwell_openal_probe")
        self.pixel_probe = os.path.join(self.bench_dir, "flipwell_pixel_probe")
        self.scratch = tempfile.mkdtemp(prefix="flipwell-measure-")
        self.env = dict(os.environ)
        runtime = os.path.join(self.scratch, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.bus = None
        self.x_server = find_x_server()
        self.results = {}
        self.comparisons = [(name, path) for name, path in COMPARISONS
                            if not args.no_comparisons and os.access(path, os.X_OK)]
        for name, path in COMPARISONS:
            if (name, path) not in self.comparisons and not args.no_comparisons:
                log(f"note: {name} is not installed ({path}); its rows are skipped")

    def start_bus(self):
        """A session bus for every program alike, as a desktop has one (the
        KDE game does not start without)."""
        if shutil.which("dbus-daemon") is None:
            return
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, text=True, env=self.env)
        address = self.bus.stdout.readline().strip()
        if address:
            self.env["DBUS_SESSION_BUS_ADDRESS"] = address

    def stop_bus(self):
        if self.bus is not None:
            self.bus.terminate()
            self.bus.wait(timeout=10)

    def folder(self, name):
        """The program's own working folder and home, kept across its runs."""
        path = os.path.join(self.scratch, name)
        if not os.path.isdir(path):
            os.makedirs(os.path.join(path, "home"))
        return path

    def launch(self, name, binary, colour=None, extra_env=None, pixels=False, cores=None):
        path = self.folder(name)
        env = dict(self.env)
        env["HOME"] = os.path.join(path, "home")
        env.update(extra_env or {})
        return Program(self.probe, binary, path, env, colour=colour, pixels=pixels, cores=cores)

    # Start-up and peak memory.

    def startup_and_memory(self):
        programs = [("flipwell", self.game, TABLE_GREEN), ("flipwell (trace)", self.trace, None)]
        if os.access(self.qt_baseline, os.X_OK):
            programs.append(("minimal Qt window", self.qt_baseline, TABLE_GREEN))
        programs += [(name, path, None) for name, path in self.comparisons]
        samples = {name: {"map": [], "colour": [], "present": [], "hwm": [], "anon": [], "file": [], "shmem": []}
                   for name, _, _ in programs}
        # The first round warms caches and homes up and is dropped, but in the
        # quick mode, which takes each figure once.
        warm_up = 0 if self.args.quick else 1
        rounds = warm_up + self.args.runs
        per_round = []  # each kept round: {program: {figure: value}}, for ratios within a round
        for round_number in range(rounds):
            this_round = {}
            if round_number >= warm_up:
                per_round.append(this_round)
            for name, binary, colour in programs:
                program = self.launch(name, binary, colour)
                if not program.mapped():
                    log(f"warning: {name} showed no window")
                    program.stop()
                    continue
                time.sleep(self.args.settle)
                hwm = proc_status_kb(program.pid, "VmHWM")
                parts = {key: proc_status_kb(program.pid, field) for key, field in
                         (("anon", "RssAnon"), ("file", "RssFile"), ("shmem", "RssShmem"))}
                program.stop()
                present = None
                for line in program.stderr_lines():
                    if line.startswith("trace first-present-ns "):
                        present = (int(line.split()[2]) - program.facts["launch-ns"]) / 1e6
                if round_number < warm_up:
                    continue
                s = samples[name]
                s["map"].append(program.ms_after_launch("map-ns"))
                s["colour"].append(program.ms_after_launch("colour-ns") if colour else None)
                s["present"].append(present)
                s["hwm"].append(hwm / 1024 if hwm else None)
                for key, value in parts.items():
                    s[key].append(value / 1024 if value is not None else None)
                this_round[name] = {key: values[-1] for key, values in s.items()}
                log(f"start-up {name}: map {s['map'][-1]:.1f} ms, peak {s['hwm'][-1]:.1f} MB")
        self.results["startup"] = {
            name: {key: median(values) for key, values in s.items()} | {"samples": s}
            for name, s in samples.items()}
        self.results["side_by_side"] = side_by_side(per_round)

    def whole_game_memory(self):
        """Peak memory (VmHWM) after a whole game played by mouse to its result
        screen, by the end-to-end test's own player, in a fresh folder each run."""
        sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
        import play_game
        values = []
        for _ in range(self.args.game_runs):
            folder = tempfile.mkdtemp(prefix="game-", dir=self.scratch)
            previous = os.environ.copy()
            os.environ.update(self.env)
            game = None
            try:
                # The player reports each step; those lines go with the log.
                with contextlib.redirect_stdout(sys.stderr):
                    # The player reads the deal from the game's diagnostic
                    # lines, which are off unless asked for.
                    game = play_game.Game(self.game, folder, diagnostics=True)
                    play_game.play_whole_game(game)
                    play_game.wait_for(game, lambda p: play_game.region_has_ink(p, 256, 416, 384, 448),
                                       "the result screen appears")
                    time.sleep(1.0)
                    hwm = proc_status_kb(game.process.pid, "VmHWM")
                    game.quit()
            except BaseException:
                # A game the player left behind would weigh on the next steps.
                if game is not None and game.process.poll() is None:
                    game.process.kill()
                    game.process.wait(timeout=10)
                raise
            finally:
                os.environ.clear()
                os.environ.update(previous)
            if hwm:
                values.append(hwm / 1024)
                log(f"whole game: peak {values[-1]:.1f} MB")
        self.results["whole_game_hwm"] = {"median": median(values), "samples": values}

    def openal_context(self):
        """Resident memory one OpenAL Soft context adds, per attribute set."""
        if not os.access(self.openal_probe, os.X_OK):
            return
        out = {}
        for case in ("game", "sends", "sources"):
            values = []
            for _ in range(3):
                text = subprocess.run([self.openal_probe, case], env=self.env, capture_output=True,
                                      text=True).stdout
                for line in text.splitlines():
                    if line.startswith("context-kb "):
                        values.append(int(line.split()[1]) / 1024)
            out[case] = median(values)
        self.results["openal_context_mb"] = out

    # CPU at the idle title.

    def idle_cpu(self):
        # OpenAL Soft's own configuration file can force its output limiter
        # back on, which shows what turning it off saved.
        limiter = os.path.join(self.scratch, "alsoft-limiter.conf")
        with open(limiter, "w") as f:
            f.write("[general]\noutput-limiter = true\n")
        # The game is measured at the title and, after a click on the start
        # button and the deal, while it waits for the first pick.
        programs = [("flipwell", self.game, None, False),
                    ("flipwell waiting for a pick", self.game, None, True),
                    ("flipwell busy-wait", self.spin, None, False),
                    ("flipwell repaint every frame", self.repaint, None, False),
                    ("flipwell, OpenAL limiter on", self.game, {"ALSOFT_CONF": limiter}, False)]
        programs += [(name, path, None, False) for name, path in self.comparisons]
        samples = {name: {"cpu": [], "exact": [], "x": [], "threads": []} for name, _, _, _ in programs}
        for _ in range(self.args.idle_runs):
            for name, binary, extra_env, pick in programs:
                program = self.launch(name, binary, extra_env=extra_env)
                if not program.mapped():
                    program.stop()
                    continue
                time.sleep(self.args.settle)
                if pick:
                    self.click(program.facts["window"], 320, 432)  # the start button
                    time.sleep(5.0)  # the button's press and the deal of 52 cards
                cpu0 = cpu_seconds(program.pid)
                exact0 = run_time_seconds(program.pid)
                threads0 = thread_cpu_seconds(program.pid)
                x0 = cpu_seconds(self.x_server) if self.x_server else None
                t0 = time.monotonic()
                time.sleep(self.args.idle_seconds)
                cpu1 = cpu_seconds(program.pid)
                exact1 = run_time_seconds(program.pid)
                threads1 = thread_cpu_seconds(program.pid)
                x1 = cpu_seconds(self.x_server) if self.x_server else None
                wall = time.monotonic() - t0
                program.stop()
                if cpu0 is None or cpu1 is None:
                    continue
                samples[name]["cpu"].append(100 * (cpu1 - cpu0) / wall)
                if exact0 is not None and exact1 is not None:
                    samples[name]["exact"].append(100 * (exact1 - exact0) / wall)
                samples[name]["threads"].append(
                    {comm: 100 * (value - threads0.get(comm, 0.0)) / wall for comm, value in threads1.items()})
                if x0 is not None and x1 is not None:
                    samples[name]["x"].append(100 * (x1 - x0) / wall)
                log(f"idle {name}: {samples[name]['cpu'][-1]:.2f} % of one core")
        results = {}
        for name, s in samples.items():
            names = set().union(*s["threads"]) if s["threads"] else set()
            threads = {comm: median([t.get(comm, 0.0) for t in s["threads"]]) for comm in names}
            results[name] = {"cpu": median(s["cpu"]), "exact": median(s["exact"]), "x_server": median(s["x"]),
                             "threads": {k: v for k, v in threads.items() if v and v >= 0.005},
                             "samples": s}
        self.results["idle_cpu"] = results

    # Frame pacing and clicks.

    def client(self, window):
        """Screen position and size of the game area below the menu bar."""
        values = {}
        for line in run("xdotool", "getwindowgeometry", "--shell", str(window)).splitlines():
            key, _, value = line.partition("=")
            values[key] = int(value) if value.lstrip("-").isdigit() else value
        # The game area fills the window's width and keeps 4:3 below the menu.
        height = values["WIDTH"] * 480 // 640
        return values["X"], values["Y"] + values["HEIGHT"] - height, values["WIDTH"], height

    def click(self, window, lx, ly):
        """A press at a logical point, held long enough for a frame to see it;
        returns the monotonic time just before and just after it was sent."""
        x, y, w, h = self.client(window)
        run("xdotool", "mousemove", str(x + int((lx + 0.5) * w / 640)), str(y + int((ly + 0.5) * h / 480)))
        time.sleep(0.05)
        before = time.monotonic_ns()
        run("xdotool", "mousedown", "1")
        after = time.monotonic_ns()
        time.sleep(0.08)
        run("xdotool", "mouseup", "1")
        return before, after

    def keys(self, window, *names):
        for name in names:
            run("xdotool", "key", "--window", str(window), name)
            time.sleep(0.15)

    def quit_by_escape(self, window, program):
        """Escape ends the program. xdotool may not get the key's release
        sent when the window goes between press and release, and a key left
        down on the X server would end the next program measured at once
        (its repeats reach it): the release is sent again."""
        self.keys(window, "Escape")
        program.wait_exit()
        subprocess.run(["xdotool", "keyup", "Escape"], capture_output=True)

    def pacing_run(self, name, binary):
        """The idle title, a click on the start button, the deal and four
        cards turned, then zoomed with two more cards turned; back to the
        normal size (so the settings file is as before) and quit."""
        program = self.launch(name, binary)
        if not program.mapped():
            program.stop()
            return None
        window = program.facts["window"]
        seconds = self.args.pacing_seconds
        time.sleep(seconds)
        clicks = [self.click(window, 320, 432)]  # the start button
        time.sleep(4.0)  # the button's press, then the deal of 52 cards
        for n in (0, 13, 25, 38):
            clicks.append(self.click(window, *card_centre(n)))
            time.sleep(1.0)
        time.sleep(max(0.0, seconds - 4.0))
        hwm_play = proc_status_kb(program.pid, "VmHWM")
        zoom_at = time.monotonic_ns()
        self.keys(window, "alt+w", "Return")
        # While a drop-down is held open the frame loop stops, as it should;
        # the intervals over the menu and the zoom it chose are set apart.
        menus = [(zoom_at, time.monotonic_ns() + 100_000_000)]
        time.sleep(2.0)
        for n in (1, 14):
            clicks.append(self.click(window, *card_centre(n)))
            time.sleep(1.0)
        time.sleep(2.0)
        hwm_zoomed = proc_status_kb(program.pid, "VmHWM")
        unzoom_at = time.monotonic_ns()
        self.keys(window, "alt+w", "Return")
        menus.append((unzoom_at, time.monotonic_ns() + 100_000_000))
        time.sleep(1.0)
        self.quit_by_escape(window, program)

        intervals = []
        presses = []
        first_start = None
        for line in program.stderr_lines():
            parts = line.split()
            # An interval over frames the loop slept through spans one slot
            # more for each: what counts is how far the frame after them is
            # from its slot, so each slept-through slot is taken off, and the
            # frame before a press is the last slot slept through.
            skipped = int(parts[4]) if len(parts) > 4 and parts[3] == "skipped" else 0
            if line.startswith("trace interval-us "):
                # How long the frame that began the interval took to its
                # render's end, present included (-1: not told).
                render = int(parts[6]) if len(parts) > 6 and parts[5] == "render-us" else -1
                intervals.append((int(parts[2]) - SLOT_US * skipped, int(parts[2]), render))
            elif line.startswith("trace press-frame "):
                skipped = int(parts[9]) if len(parts) > 9 else 0
                previous = int(parts[5]) - SLOT_US * 1000 if skipped else int(parts[3])
                presses.append((previous, int(parts[5]), int(parts[7])))
            elif line.startswith("trace first-start-ns "):
                first_start = int(parts[2])
        # Each interval goes to the phase in which it began: the title until
        # the frame that saw the first click, play until the zoom, then zoomed.
        phases = {"title": [], "play": [], "zoomed": []}
        # The intervals over 17 ms of each phase, with their frame's work and
        # when they began, in ms from the phase's start.
        long_frames = {"title": [], "play": [], "zoomed": []}
        menu_intervals = []
        play_from = presses[0][1] if presses else None
        if first_start is not None:
            t = first_start
            for value, span, render in intervals:
                end = t + span * 1000
                if any(t < until and end > since for since, until in menus):
                    # The menu held open, or the frame of the zoom it chose.
                    menu_intervals.append(value)
                    t = end
                    continue
                phase, since = None, 0
                if play_from is None or t < play_from - 1_000_000:
                    phase, since = "title", first_start
                elif t < zoom_at:
                    phase, since = "play", play_from
                elif t < unzoom_at:
                    phase, since = "zoomed", zoom_at
                if phase is not None:
                    phases[phase].append(value)
                    if value > 17000:
                        long_frames[phase].append((value, render, (t - since) / 1e6))
                t += span * 1000
        # Each click belongs to the first frame that saw a press after it was sent.
        click_facts = []
        for before, after in clicks:
            press = next((p for p in presses if p[1] > before), None)
            if press is None:
                continue
            previous_start, _, rendered = press
            # The next frame is the one after the frame during which the
            # press arrived. Arrival is not seen from here: it follows the
            # send by the X server's delivery, so a frame that began within
            # 2 ms after the send may still have begun before the arrival.
            click_facts.append({"latency_ms": (rendered - before) / 1e6,
                                "next_frame": previous_start <= after + 2_000_000,
                                "late_start_ms": max(0, previous_start - after) / 1e6})
        return {"phases": phases, "long_frames": long_frames, "menu_intervals": menu_intervals,
                "clicks": click_facts, "sent": len(clicks),
                "hwm_play": hwm_play / 1024 if hwm_play else None,
                "hwm_zoomed": hwm_zoomed / 1024 if hwm_zoomed else None}

    def pacing_variants(self):
        """The programs whose frames are timed. The quick mode times the game's
        own frame loop only: the two old loops write the same trace, and the
        idle step starts and measures them as well."""
        variants = [("flipwell (trace)", self.trace), ("flipwell repainting", self.repaint),
                    ("flipwell busy-wait", self.spin)]
        return variants[:1] if self.args.quick else variants

    def pacing(self):
        """Every variant's frames timed, with --pacing-load busy processes
        running beside them when asked (a machine with other work on it)."""
        load = start_busy_load(self.args.pacing_load)
        try:
            self.pacing_variants_timed()
        finally:
            stop_busy_load(load)
        self.results["pacing_load"] = {"busy_processes": self.args.pacing_load,
                                       "load_average": os.getloadavg()}

    def pacing_variants_timed(self):
        out = {}
        for name, binary in self.pacing_variants():
            phases = {"title": [], "play": [], "zoomed": []}
            long_frames = {"title": [], "play": [], "zoomed": []}
            menu_intervals = []
            clicks = []
            sent = 0
            hwm_play = []
            hwm_zoomed = []
            for _ in range(self.args.runs):
                result = self.pacing_run(name, binary)
                if result is None:
                    continue
                for phase, values in result["phases"].items():
                    phases[phase] += values
                    long_frames[phase] += result["long_frames"][phase]
                menu_intervals += result["menu_intervals"]
                clicks += result["clicks"]
                sent += result["sent"]
                hwm_play.append(result["hwm_play"])
                hwm_zoomed.append(result["hwm_zoomed"])
                log(f"pacing {name}: " + ", ".join(f"{k} {len(v)}" for k, v in result["phases"].items())
                    + f" intervals, {len(result['clicks'])}/{result['sent']} clicks seen")
            out[name] = {phase: interval_summary(values) for phase, values in phases.items()}
            out[name]["all"] = interval_summary(phases["title"] + phases["play"] + phases["zoomed"])
            out[name]["long_frames"] = long_frames
            out[name]["menu_intervals"] = menu_intervals
            out[name].update({
                "clicks": len(clicks),
                "clicks_missed": sent - len(clicks),
                "clicks_next_frame": sum(1 for c in clicks if c["next_frame"]),
                "click_latency_ms_median": median([c["latency_ms"] for c in clicks]),
                "click_latency_ms_max": max([c["latency_ms"] for c in clicks], default=None),
                "hwm_play": median(hwm_play),
                "hwm_zoomed": median(hwm_zoomed),
            })
        self.results["pacing"] = out

    # A click's latency to the screen.

    def click_latency(self):
        """From the press to the first changed pixel of the card's cell, on the
        game as built: the cell read through MIT-SHM as fast as the server
        answers (flipwell_pixel_probe), the press sent by xdotool. Each card is
        a face-down one clicked when no other is turning, so the cell changes
        only by the press. The same presses to the start of the card's sound,
        through OpenAL Soft's wave writer (WaveWriterClock)."""
        cards = (0, 13, 25, 38, 1, 14, 26, 39)[:4 if self.args.quick else 8]
        after_send, before_send, polls, sounds = [], [], [], []
        # The sound goes to OpenAL Soft's wave writer; the music is set to
        # silence in the settings, so the only sound after a press is the
        # card's.
        folder = self.folder("flipwell latency")
        writer = WaveWriterClock(self.scratch)
        for _ in range(self.args.runs):
            os.makedirs(os.path.join(folder, "data"), exist_ok=True)
            with open(os.path.join(folder, "data", "flipwell.ini"), "w") as f:
                f.write("[SETTING]\nSE = 80\nBGM = 0\nZOOM = 0\n")
            writer.start()
            program = self.launch("flipwell latency", self.game, extra_env=writer.env())
            if not program.mapped():
                program.stop()
                writer.stopping.set()
                continue
            presses = []
            window = program.facts["window"]
            time.sleep(self.args.settle)
            self.click(window, 320, 432)  # the start button
            time.sleep(4.0)  # the button's press, then the deal of 52 cards
            x, y, w, h = self.client(window)
            for n in cards:
                cx, cy = card_centre(n)
                # The cell's inside, in screen pixels, with the pointer already on it.
                left, top = x + (cx - 20) * w // 640, y + (cy - 30) * h // 480
                right, bottom = x + (cx + 20) * w // 640, y + (cy + 30) * h // 480
                run("xdotool", "mousemove", str(x + int((cx + 0.5) * w / 640)), str(y + int((cy + 0.5) * h / 480)))
                time.sleep(0.2)
                probe = subprocess.Popen([self.pixel_probe, str(left), str(top), str(right - left),
                                          str(bottom - top), "1000"], stdout=subprocess.PIPE, text=True)
                if probe.stdout.readline().strip() != "ready":
                    probe.wait(timeout=10)
                    continue
                before = time.monotonic_ns()
                run("xdotool", "mousedown", "1")
                after = time.monotonic_ns()
                facts = dict(line.split() for line in probe.stdout.read().splitlines() if line.strip())
                probe.wait(timeout=10)
                run("xdotool", "mouseup", "1")
                changed = int(facts.get("changed-ns", -1))
                presses.append((n, after))
                if changed > 0:
                    after_send.append((changed - after) / 1e6)
                    before_send.append((changed - before) / 1e6)
                    polls.append(int(facts.get("poll-us", 0)))
                    log(f"latency card {n}: first changed pixel {after_send[-1]:.1f} ms after the press")
                else:
                    log(f"latency card {n}: the cell did not change within 1 s")
                time.sleep(1.5)  # a second card turned back, or a pair gone, before the next
            self.quit_by_escape(window, program)
            writer.stop()
            for n, after in presses:
                heard = writer.sound_after(after)
                if heard is None:
                    log(f"latency card {n}: no sound start found after a silence")
                    continue
                sounds.append((heard - after) / 1e6)
                log(f"latency card {n}: sound start {sounds[-1]:.1f} ms after the press")
        self.results["click_latency"] = {
            "median_ms": median(after_send), "min_ms": min(after_send, default=None),
            "max_ms": max(after_send, default=None), "median_from_send_ms": median(before_send),
            "poll_us": median(polls), "samples": after_send, "presses": len(cards) * self.args.runs,
            "sound_median_ms": median(sounds), "sound_min_ms": min(sounds, default=None),
            "sound_max_ms": max(sounds, default=None), "sound_samples": sounds,
            "sound_period_ms": 1000 * WaveWriterClock.PERIOD / WaveWriterClock.RATE}

    # Start-up beside the floor.

    def pinned_cores(self):
        """The two cores the pinned rounds run on: as asked, else the two this
        process may use that were idlest over half a second (on a shared
        machine a fixed pair may be the busiest)."""
        if self.args.floor_cores:
            return self.args.floor_cores
        allowed = sorted(os.sched_getaffinity(0))
        if len(allowed) < 2:
            return None

        def busy_and_total():
            out = {}
            with open("/proc/stat") as f:
                for line in f:
                    name = line.split(maxsplit=1)[0]
                    if name.startswith("cpu") and name[3:].isdigit():
                        values = [int(v) for v in line.split()[1:8]]
                        out[int(name[3:])] = (sum(values) - values[3] - values[4], sum(values))
            return out

        before = busy_and_total()
        time.sleep(0.5)
        after = busy_and_total()

        def load(cpu):
            if cpu not in before or cpu not in after:
                return 1.0
            total = after[cpu][1] - before[cpu][1]
            return (after[cpu][0] - before[cpu][0]) / total if total > 0 else 0.0

        idlest = sorted(sorted(allowed, key=load)[:2])
        return ",".join(str(c) for c in idlest)

    def startup_floor(self):
        """Launch to the window's map event and to the first pixels that are
        not black in the game area (read through MIT-SHM by the launch
        probe), for the game as built and the bare Qt window (the floor),
        launched in turn: game, floor, game, floor. The same again with both
        pinned to two cores. Each program keeps its folder across rounds, as
        a player's does; the first round of each pass (the game's first
        start writes its settings and record files) is dropped, but in the
        quick mode. Per round, the game's figure less the floor's."""
        if not os.access(self.qt_baseline, os.X_OK):
            raise RuntimeError("no bare Qt window to measure beside (flipwell_qt_baseline)")
        passes = [("free", None)]
        cores = self.pinned_cores()
        if cores:
            passes.append((f"pinned to cores {cores}", cores))
        warm_up = 0 if self.args.quick else 1
        out = {}
        for label, pin in passes:
            samples = {"flipwell": {"map": [], "pixels": []}, "floor": {"map": [], "pixels": []}}
            polls = []
            for round_number in range(warm_up + self.args.floor_rounds):
                this_round = {}
                for name, binary in (("flipwell", self.game), ("floor", self.qt_baseline)):
                    program = self.launch(f"floor step {name}", binary, pixels=True, cores=pin)
                    program.stop()
                    this_round[name] = (program.ms_after_launch("map-ns"), program.ms_after_launch("pixels-ns"))
                    if program.facts.get("pixels-poll-us"):
                        polls.append(program.facts["pixels-poll-us"])
                if round_number < warm_up:
                    continue
                for name, (mapped, pixels) in this_round.items():
                    samples[name]["map"].append(mapped)
                    samples[name]["pixels"].append(pixels)
                log(f"start-up beside the floor, {label}: game map {fmt(this_round['flipwell'][0])} ms, "
                    f"pixels {fmt(this_round['flipwell'][1])} ms; floor map {fmt(this_round['floor'][0])} ms, "
                    f"pixels {fmt(this_round['floor'][1])} ms")
            figures = {}
            for key in ("map", "pixels"):
                game, floor = samples["flipwell"][key], samples["floor"][key]
                differences = [g - f for g, f in zip(game, floor) if g is not None and f is not None]
                figures[key] = {"flipwell": spread(game), "floor": spread(floor), "after_floor": spread(differences)}
            out[label] = {"figures": figures, "rounds": self.args.floor_rounds, "poll_us": median(polls),
                          "samples": samples}
        self.results["startup_floor"] = out

    # Google benchmarks.

    def benchmarks(self):
        output = os.path.join(self.scratch, "bench.json")
        command = [os.path.join(self.bench_dir, "flipwell_bench"),
                   f"--benchmark_repetitions={self.args.bench_repetitions}",
                   "--benchmark_report_aggregates_only=true",
                   f"--benchmark_out={output}", "--benchmark_out_format=json"]
        if self.args.bench_min_time:
            command.append(f"--benchmark_min_time={self.args.bench_min_time}")
        # With one repetition there are no aggregates, only the run itself.
        wanted = "median" if self.args.bench_repetitions > 1 else None

        def run_bench(bench_filter, env):
            """The benchmarks' JSON and each one's median by its run name."""
            filtered = command + ([f"--benchmark_filter={bench_filter}"] if bench_filter else [])
            subprocess.run(filtered, cwd=self.scratch, env=env, check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            with open(output) as f:
                data = json.load(f)
            medians = {}
            spreads = {}
            for entry in data["benchmarks"]:
                if "error_occurred" in entry:
                    continue
                # Each benchmark's warm-up shows in its name; the figure is the same one.
                name = re.sub(r"/min_warmup_time:[0-9.]+", "", entry["run_name"])
                if entry.get("aggregate_name") == "cv":
                    # The spread between the repetitions: their standard deviation over their mean.
                    spreads[name] = 100 * entry["real_time"]
                if entry.get("aggregate_name") != wanted:
                    continue
                unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[entry["time_unit"]]
                medians[name] = {"real_us": entry["real_time"] * unit, "cpu_us": entry["cpu_time"] * unit,
                                 "presented": entry.get("presented")}
            for name, spread in spreads.items():
                if name in medians:
                    medians[name]["spread_percent"] = spread
            return data, medians

        data, medians = run_bench(self.args.bench_filter, self.env)
        self.results["bench"] = medians
        self.results["bench_context"] = data.get("context", {})
        # The queue sizes again with Qt's offscreen platform: flush, paint and
        # present without an X server.
        if self.offscreen_queue():
            _, offscreen = run_bench("BM_QueueSize", dict(self.env, QT_QPA_PLATFORM="offscreen"))
            for name, figures in offscreen.items():
                medians[name + " (offscreen)"] = dict(figures, presented=None)

    def offscreen_queue(self):
        return not self.args.bench_filter or "QueueSize" in self.args.bench_filter

    def steps(self):
        return self.args.only or list(STEPS)

    def machine(self):
        model = ""
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
        return {"nproc": os.cpu_count(), "cpu": model, "kernel": host_platform.release(),
                "load_before": os.getloadavg()}

    def run_all(self):
        self.results["machine"] = self.machine()
        self.start_bus()
        try:
            actions = {"startup": (self.startup_and_memory, self.openal_context), "floor": (self.startup_floor,),
                       "game": (self.whole_game_memory,), "idle": (self.idle_cpu,),
                       "pacing": (self.pacing,), "latency": (self.click_latency,), "bench": (self.benchmarks,)}
            for step in self.steps():
                # A step that fails is told at the end; the others still run,
                # so that one broken step does not hide every other figure.
                started = time.monotonic()
                try:
                    for action in actions[step]:
                        action()
                    log(f"step {step} took {time.monotonic() - started:.0f} s")
                except Exception as error:  # noqa: BLE001 - any failure of a step is reported
                    log(f"error: the {step} step failed: {type(error).__name__}: {error}")
                    self.results.setdefault("failed_steps", {})[step] = f"{type(error).__name__}: {error}"
        finally:
            self.stop_bus()
        self.results["machine"]["load_after"] = os.getloadavg()
        shutil.rmtree(self.scratch, ignore_errors=True)
        return self.results


STEPS = ("startup", "floor", "game", "idle", "pacing", "latency", "bench")


def missing_figures(results, measure):
    """What each step the run asked for should have taken and did not: the
    game's own figures, which every run takes (the comparison games may be
    missing or fail to start; their rows are then empty and nothing is
    missing)."""
    missing = [f"{step}: the step failed ({why})" for step, why in results.get("failed_steps", {}).items()]
    failed = results.get("failed_steps", {})
    steps = measure.steps()

    def need(step, value, what):
        if step not in failed and value is None:
            missing.append(f"{step}: {what}")

    if "startup" in steps:
        startup = results.get("startup", {})
        for name, keys in (("flipwell", ("map", "colour", "hwm", "anon")), ("flipwell (trace)", ("map", "present")),
                           ("minimal Qt window", ("map", "colour", "hwm"))):
            for key in keys:
                need("startup", startup.get(name, {}).get(key), f"{name} {key}")
        for case in ("game", "sends", "sources"):
            need("startup", results.get("openal_context_mb", {}).get(case), f"OpenAL context, {case}")
    if "floor" in steps:
        for label, r in results.get("startup_floor", {}).items():
            for key in ("map", "pixels"):
                for who in ("flipwell", "floor", "after_floor"):
                    need("floor", r["figures"][key][who]["median"], f"{label}: {who} {key}")
    if "game" in steps:
        need("game", results.get("whole_game_hwm", {}).get("median"), "peak memory after a whole game")
    if "idle" in steps:
        for name in ("flipwell", "flipwell waiting for a pick", "flipwell busy-wait", "flipwell repaint every frame",
                     "flipwell, OpenAL limiter on"):
            need("idle", results.get("idle_cpu", {}).get(name, {}).get("cpu"), f"CPU of {name}")
    if "pacing" in steps:
        for name, _ in measure.pacing_variants():
            r = results.get("pacing", {}).get(name, {})
            for phase in ("title", "play", "zoomed"):
                need("pacing", r.get(phase), f"{name} intervals at {phase}")
            need("pacing", r.get("click_latency_ms_median"), f"{name} click latency")
            need("pacing", r.get("hwm_play"), f"{name} peak memory after play")
    if "latency" in steps:
        need("latency", results.get("click_latency", {}).get("median_ms"), "a click's first changed pixel")
        need("latency", results.get("click_latency", {}).get("sound_median_ms"), "a click's sound start")
    if "bench" in steps and "bench" not in failed:
        bench = results.get("bench", {})
        if not any(not name.endswith("(offscreen)") for name in bench):
            missing.append("bench: no benchmark figure")
        if measure.offscreen_queue() and not any(name.endswith("(offscreen)") for name in bench):
            missing.append("bench: no queue size figure with Qt's offscreen platform")
    return missing


def start_busy_load(count):
    """count processes that each keep a processor busy, as other work on the
    machine would."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def stop_busy_load(processes):
    """Ends the busy processes started for a step, each by its id."""
    for process in processes:
        process.kill()
    for process in processes:
        process.wait(timeout=10)


def card_centre(n):
    return 28 + 53 * (n % 12), 41 + 78 * (n // 12)


def spread(values):
    """Median, lowest and highest of what was taken."""
    values = [v for v in values if v is not None]
    return {"median": median(values), "min": min(values, default=None), "max": max(values, default=None),
            "count": len(values)}


def print_startup_floor(results):
    print("\nStart-up beside the bare Qt window (the floor), interleaved rounds: ms after launch to the"
          " window's map event\nand to its first pixels that are not black in the game area (MIT-SHM);"
          " median (lowest to highest), and per round the game's figure less the floor's")
    print(f"{'rounds':<34} {'figure':<14} {'flipwell':>22} {'floor':>22} {'game - floor':>22}")
    for label, r in results["startup_floor"].items():
        for key, what in (("map", "window mapped"), ("pixels", "first pixels")):
            cells = []
            for who in ("flipwell", "floor", "after_floor"):
                s = r["figures"][key][who]
                cells.append(f"{fmt(s['median'])} ({fmt(s['min'])} to {fmt(s['max'])})")
            print(f"{label + ', ' + str(r['rounds']) + ' rounds':<34} {what:<14}"
                  + "".join(f" {c:>22}" for c in cells))
        print(f"{'':<34} (game area read every {fmt(r['poll_us'], '{:.0f}')} µs)")


def interval_summary(intervals):
    if not intervals:
        return None
    within = sum(1 for v in intervals if 15000 <= v <= 17000)
    ordered = sorted(intervals)
    return {
        "count": len(intervals),
        "within_16_1": 100.0 * within / len(intervals),
        "above_17": sum(1 for v in intervals if v > 17000),
        "below_15": sum(1 for v in intervals if v < 15000),
        "median_ms": statistics.median(intervals) / 1000,
        "p05_ms": ordered[int(0.05 * (len(ordered) - 1))] / 1000,
        "p95_ms": ordered[int(0.95 * (len(ordered) - 1))] / 1000,
        "max_ms": ordered[-1] / 1000,
        "fps": 1e6 / statistics.mean(intervals),
    }


# The figures set side by side: (label, the game's figure, the others' figure).
# Lower is better for all of them. The game's first presented frame comes
# from its frame-trace variant and is set beside the others' mapped window,
# the first moment anything of theirs can be seen.
SIDE_BY_SIDE = [
    ("launch to window mapped (ms)", ("flipwell", "map"), "map"),
    ("launch to first presented frame (ms)", ("flipwell (trace)", "present"), "map"),
    ("peak memory at the title, VmHWM (MB)", ("flipwell", "hwm"), "hwm"),
    ("anonymous memory at the title (MB)", ("flipwell", "anon"), "anon"),
]


def side_by_side(per_round):
    """Each figure of the game as a ratio to the same figure of every other
    program measured in the same round; the median of those per-round ratios,
    and the medians of the absolute figures."""
    others = []
    for round_ in per_round:
        for name in round_:
            if not name.startswith("flipwell") and name not in others:
                others.append(name)
    out = []
    for label, (game, key), other_key in SIDE_BY_SIDE:
        row = {"figure": label, "flipwell": median([r.get(game, {}).get(key) for r in per_round]),
               "others": {}}
        for other in others:
            ratios = []
            for r in per_round:
                mine = r.get(game, {}).get(key)
                theirs = r.get(other, {}).get(other_key)
                if mine is not None and theirs:
                    ratios.append(mine / theirs)
            row["others"][other] = {"value": median([r.get(other, {}).get(other_key) for r in per_round]),
                                    "ratio": median(ratios), "rounds": len(ratios)}
        out.append(row)
    return out


def fmt(value, pattern="{:.1f}"):
    return "-" if value is None else pattern.format(value)


def print_table(results):
    m = results["machine"]
    print(f"Machine: {m['nproc']} × {m['cpu']}, Linux {m['kernel']}; load average "
          f"{m['load_before'][0]:.1f} before, {m['load_after'][0]:.1f} after")
    if "startup" in results:
        print("\nStart-up (ms after launch, median) and peak memory (VmHWM at the idle title)")
        print("(resident then: private anonymous, file-backed (libraries, fonts), shared memory)")
        print(f"{'program':<22} {'window mapped':>14} {'table green':>12} {'first present':>14} {'peak MB':>8}"
              f" {'anon':>6} {'file':>6} {'shm':>5}")
        for name, r in results["startup"].items():
            print(f"{name:<22} {fmt(r['map']):>14} {fmt(r['colour']):>12} {fmt(r['present']):>14} "
                  f"{fmt(r['hwm']):>8} {fmt(r['anon']):>6} {fmt(r['file']):>6} {fmt(r['shmem']):>5}")
    if results.get("side_by_side"):
        rows = results["side_by_side"]
        others = list(rows[0]["others"])
        print("\nSide by side, in the same rounds: the game's figure, then each other program's with the"
              " game's as a ratio to it\n(median of the per-round ratios; below 1 the game leads, above 1 it trails)")
        print(f"{'figure':<40} {'flipwell':>9}" + "".join(f" {name[:22]:>24}" for name in others))
        for row in rows:
            cells = []
            for name in others:
                o = row["others"][name]
                cells.append("-" if o["ratio"] is None else f"{fmt(o['value'])} ({o['ratio']:.2f}×)")
            print(f"{row['figure']:<40} {fmt(row['flipwell']):>9}" + "".join(f" {c:>24}" for c in cells))
        for row in rows:
            leads = [n for n in others if row["others"][n]["ratio"] is not None and row["others"][n]["ratio"] < 1]
            trails = [n for n in others if row["others"][n]["ratio"] is not None and row["others"][n]["ratio"] >= 1]
            print(f"{row['figure']}: leads " + (", ".join(leads) or "none")
                  + "; trails " + (", ".join(trails) or "none"))
    if results.get("startup_floor"):
        print_startup_floor(results)
    if results.get("whole_game_hwm"):
        g = results["whole_game_hwm"]
        print(f"Peak memory (VmHWM) after a whole game, at its result screen: {fmt(g['median'])} MB"
              f" (median of {len(g['samples'])}: " + ", ".join(f"{v:.1f}" for v in g["samples"]) + ")")
    if "openal_context_mb" in results:
        o = results["openal_context_mb"]
        print(f"One OpenAL Soft context: {fmt(o.get('game'))} MB with the game's attributes (no auxiliary sends), "
              f"{fmt(o.get('sends'))} MB with OpenAL's default sends, {fmt(o.get('sources'))} MB asking for 16 + 4 sources")
    if "idle_cpu" in results:
        print("\nCPU at the idle title (% of one core, median; utime + stime, the scheduler's exact run time,"
              " the X server)")
        print(f"{'program':<30} {'process':>8} {'exact':>7} {'X server':>9}")
        for name, r in results["idle_cpu"].items():
            threads = ", ".join(f"{comm} {value:.3f}" for comm, value in
                                sorted(r["threads"].items(), key=lambda item: -item[1]))
            print(f"{name:<30} {fmt(r['cpu'], '{:.2f}'):>8} {fmt(r.get('exact'), '{:.2f}'):>7} "
                  f"{fmt(r['x_server'], '{:.2f}'):>9}"
                  + (f"   threads: {threads}" if threads else ""))
    if "pacing" in results:
        load = results.get("pacing_load", {})
        beside = (f"; {load['busy_processes']} busy processes beside them, load average "
                  f"{load['load_average'][0]:.1f} at the end" if load.get("busy_processes") else "")
        print("\nFrame intervals (share within 16 ± 1 ms; median, 5th and 95th percentile, max in ms"
              + beside + ")")
        for name, r in results["pacing"].items():
            for phase in ("title", "play", "zoomed", "all"):
                s = r[phase]
                if s is None:
                    continue
                print(f"{name:<20} {phase:<6} n={s['count']:<6} within {s['within_16_1']:.1f} %  "
                      f"median {s['median_ms']:.2f}  p5 {s['p05_ms']:.2f}  p95 {s['p95_ms']:.2f}  "
                      f"max {s['max_ms']:.2f}  ({s['fps']:.1f} fps; {s['above_17']} above 17 ms, "
                      f"{s['below_15']} below 15 ms)")
            for phase in ("title", "play", "zoomed"):
                frames = sorted(r.get("long_frames", {}).get(phase, []), reverse=True)
                if frames:
                    print(f"{name:<20} {phase:<6} over 17 ms (the frame's own work to its present, and when in "
                          f"the phase it began, in brackets): "
                          + ", ".join(f"{value / 1000:.1f} ({render / 1000:.1f}; {at / 1000:.1f} s)"
                                      for value, render, at in frames[:12])
                          + (" ..." if len(frames) > 12 else ""))
            menu = r.get("menu_intervals", [])
            if menu:
                over = sorted((value for value in menu if value > 17000), reverse=True)
                print(f"{name:<20} set apart: {len(menu)} intervals over the zoom's menu held open and the zoom "
                      f"it chose, {len(over)} over 17 ms: " + ", ".join(f"{value / 1000:.1f}" for value in over))
            print(f"{name:<20} clicks {r['clicks']} seen ({r['clicks_missed']} missed), "
                  f"{r['clicks_next_frame']} in the next frame; click to rendered frame "
                  f"median {fmt(r['click_latency_ms_median'])} ms, max {fmt(r['click_latency_ms_max'])} ms")
            print(f"{name:<20} peak memory (VmHWM) after play {fmt(r['hwm_play'])} MB, "
                  f"after zoomed play {fmt(r['hwm_zoomed'])} MB")
    if results.get("click_latency"):
        c = results["click_latency"]
        print(f"\nA click to the first changed pixel of its card's cell (the game as built, cell read every "
              f"{fmt(c['poll_us'], '{:.0f}')} µs): median {fmt(c['median_ms'])} ms, {fmt(c['min_ms'])} to "
              f"{fmt(c['max_ms'])} ({len(c['samples'])} of {c['presses']} presses; from the press's return; "
              f"{fmt(c['median_from_send_ms'])} ms from before xdotool started)")
        print(f"A click to the start of its card's sound (OpenAL Soft's wave writer, mixing every "
              f"{fmt(c.get('sound_period_ms'), '{:.1f}')} ms; the music silent): median "
              f"{fmt(c.get('sound_median_ms'))} ms, {fmt(c.get('sound_min_ms'))} to {fmt(c.get('sound_max_ms'))} "
              f"({len(c.get('sound_samples', []))} presses; from the press's return)")
    if "bench" in results:
        b = results["bench"]
        print("\nGoogle benchmarks (median of repetitions; real time; ± the spread between the repetitions, "
              "standard deviation over mean)")
        for name, r in b.items():
            extra = "" if r["presented"] is None else f"  presented {r['presented']:.2f} per frame"
            spread = "" if r.get("spread_percent") is None else f"  ± {r['spread_percent']:.1f} %"
            print(f"{name:<48} {r['real_us']:>12.1f} us{spread}{extra}")
        sizes = [n for n in (128, 256, 512, 1024, 2048, 4096, 8192)
                 if f"BM_QueueSizeFlush/commands:{n} (offscreen)" in b]
        if sizes:
            print("\nQueue sizes, Qt offscreen (µs): flush alone, and flush + paint + present")
            for n in sizes:
                flush = b[f"BM_QueueSizeFlush/commands:{n} (offscreen)"]["real_us"]
                full = b.get(f"BM_QueueSizeFlushPaintPresent/commands:{n} (offscreen)", {}).get("real_us")
                print(f"{n:>6} commands: flush {flush:>9.1f}   flush + paint + present {fmt(full):>9}")
        for layers in ("1", "8"):
            flush = b.get(f"BM_SpriteQueueFlush/layers:{layers}")
            sort = b.get(f"BM_SpriteQueueSortOnly/layers:{layers}")
            exchange = b.get(f"BM_ExchangeSort/layers:{layers}")
            if flush and exchange:
                print(f"exchange sort / flush, {layers} layer(s): {exchange['real_us'] / flush['real_us']:.0f} ×"
                      + (f"; / std::sort alone: {exchange['real_us'] / sort['real_us']:.0f} ×" if sort else ""))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="build folder configured with -DFLIPWELL_BENCH=ON")
    parser.add_argument("--runs", type=int, default=5, help="runs of each figure (median reported)")
    parser.add_argument("--idle-seconds", type=float, default=20.0)
    parser.add_argument("--idle-runs", type=int, default=3, help="runs of the idle-CPU windows")
    parser.add_argument("--pacing-seconds", type=float, default=10.0)
    parser.add_argument("--pacing-load", type=int, default=0, metavar="N",
                        help="N busy processes beside the frames timed in the pacing step, as a loaded machine")
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after the window shows before reading")
    parser.add_argument("--bench-repetitions", type=int, default=5)
    parser.add_argument("--bench-filter", default="")
    parser.add_argument("--no-comparisons", action="store_true")
    parser.add_argument("--floor-rounds", type=int, default=60,
                        help="rounds of the start-up beside the floor, in each pass (free and pinned)")
    parser.add_argument("--floor-cores", help="the two cores of the pinned pass, as taskset -c takes them")
    parser.add_argument("--game-runs", type=int, default=3, help="whole games played for the peak memory after one")
    parser.add_argument("--bench-min-time", type=float, help="seconds each benchmark runs at the least")
    parser.add_argument("--only", action="append", choices=STEPS)
    parser.add_argument("--quick", action="store_true",
                        help="each step once, short, without the comparison games: shows that every figure "
                             "is taken, not what it is (the test suite runs this)")
    parser.add_argument("--json", help="also write the results here")
    args = parser.parse_args()
    # The programs run in folders of their own.
    args.build = os.path.abspath(args.build)
    if args.quick:
        args.runs = args.idle_runs = args.game_runs = args.bench_repetitions = args.floor_rounds = 1
        args.idle_seconds = args.pacing_seconds = 2.0
        args.settle = 1.0
        args.bench_min_time = 0.01
        args.no_comparisons = True
    if not os.environ.get("DISPLAY"):
        sys.exit("measure.py: no DISPLAY; run it through scripts/measure.sh")
    measure = Measure(args)
    results = measure.run_all()
    missing = missing_figures(results, measure)
    results["missing"] = missing
    if args.json:
        with open(args.json, "w") as f:
            json.dump(results, f, indent=1)
    print_table(results)
    if missing:
        print("\nNot taken:", file=sys.stderr)
        for what in missing:
            print(f"  {what}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()

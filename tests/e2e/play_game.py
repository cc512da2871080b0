#!/usr/bin/env python3
"""Plays the built game in a real window under Xvfb, as a player would.

Run inside an X server (with_xvfb.sh). Starts the program in a fresh folder,
checks the title, plays a whole game by mouse, checks the result screen and the
record file, starts again to see the ranking, sets a volume and the zoom from
the menu by keyboard, and clicks a card in the zoomed window. The first run
has the game's diagnostic lines turned on and reads the deal from them; the
second has them off, as a player has, and writes nothing to standard error.

Its helpers are the other scripts' too: run_script, the frame of each (the
built game from the command line, openbox when asked, everything started
ended however the script ends); Game, a window found, clicked, typed into and
photographed; Weston, a compositor of the test's own; the waits for what the
screen shows (wait_for, settled, steady) and the steps of a game (deal,
dealt_pairs, turn_card_in_last_column).
"""
import atexit
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time

GREEN = (0x22, 0xB1, 0x4C)

# Places of the game area (left, top, right, bottom in its logical 640 x 480)
# that the scripts look at: the button of the title and the result (始める,
# 終わる), the turn counter that shows once the deal has ended, and the quit
# button (やめる) that comes up as the deal begins.
START_BUTTON = (256, 416, 384, 448)
COUNTER = (480, 384, 608, 416)
QUIT_BUTTON = (40, 420, 150, 444)
START = (320, 432)  # where a click presses 始める or 終わる

# The processes the scripts started through these helpers; run_script ends
# those still running however the script ends.
STARTED = []


def end_with_script(process):
    """Has run_script kill the process if it still runs when the script ends."""
    STARTED.append(process)
    return process


def stop(process, timeout=10):
    """Asks the process to end, and kills it when it does not in time."""
    process.terminate()
    try:
        process.wait(timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


DIAGNOSTIC_PREFIX = "flipwell: "


def scratch_folder(prefix):
    """A fresh folder under the temporary one, removed when the script ends."""
    folder = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, folder, ignore_errors=True)
    return folder


def program_environment(diagnostics):
    """The player's environment, with the game's diagnostic lines on or off.

    A runtime folder of its own keeps Qt from warning that there is none, so
    whatever reaches standard error comes from the game."""
    env = dict(os.environ)
    env["XDG_RUNTIME_DIR"] = scratch_folder("flipwell-e2e-runtime-")
    env.pop("QT_MESSAGE_PATTERN", None)
    if diagnostics:
        env["QT_LOGGING_RULES"] = "flipwell.debug=true"
    else:
        env.pop("QT_LOGGING_RULES", None)
    return env


def visible_windows(name=None, pid=None):
    """The shown windows whose title matches the pattern and that belong to
    the process, as far as each is given."""
    command = ["xdotool", "search", "--onlyvisible"]
    if pid is not None:
        command += ["--pid", str(pid)]
    if name is not None:
        command += ["--name", name]
    return subprocess.run(command, capture_output=True, text=True).stdout.split()


class Game:
    def __init__(self, binary, folder, diagnostics=False):
        self.stderr_path = os.path.join(folder, "stderr.txt")
        self.stderr = open(self.stderr_path, "w")
        self.process = end_with_script(subprocess.Popen([binary], cwd=folder, stderr=self.stderr,
                                                        env=program_environment(diagnostics)))
        # This process's own window only: the X server may not yet have
        # taken down the window of a copy that has just ended.
        windows = settled(lambda: visible_windows(name="^Flipwell$", pid=self.process.pid), bool, 20)
        if not windows:
            raise AssertionError("the window did not appear")
        self.window = windows[0]
        time.sleep(0.5)

    def client(self):
        """Screen position and size of the game area below the menu bar."""
        return game_area(self.window)

    def click(self, lx, ly):
        """A press held long enough to be seen by a frame, at a logical point."""
        x, y, w, h = self.client()
        sx = x + int((lx + 0.5) * w / 640)
        sy = y + int((ly + 0.5) * h / 480)
        run("xdotool", "mousemove", str(sx), str(sy), "mousedown", "1")
        time.sleep(0.08)
        run("xdotool", "mouseup", "1")

    def keys(self, *names):
        for name in names:
            run("xdotool", "key", "--window", self.window, name)
            time.sleep(0.15)

    def keys_at_once(self, *names, delay=15):
        """The keys in one go, delay milliseconds apart: a long run of arrows
        at a player's pace."""
        if names:
            run("xdotool", "key", "--window", self.window, "--delay", str(delay), *names)

    def shot(self):
        """The game area as a 640 x 480 logical picture: a function (x, y) -> rgb."""
        x, y, w, h = self.client()
        pixel, width, height = screen_area(x, y, w, h)

        def logical(lx, ly):
            return pixel(int((lx + 0.5) * width / 640), int((ly + 0.5) * height / 480))
        return logical

    def quit(self):
        self.keys("Escape")
        code = self.process.wait(timeout=10)
        self.stderr.close()
        self.wait_until_window_gone()
        return code

    def wait_until_window_gone(self, timeout=10.0):
        """The server takes a window down some moments after its program
        ends; later steps look at the screen without it."""
        def alive():
            return subprocess.run(["xwininfo", "-id", self.window], capture_output=True).returncode == 0
        if settled(alive, lambda up: not up, timeout):
            raise AssertionError(f"the window {self.window} stayed after its program ended")

    def stderr_text(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()

    def diagnostic_lines(self):
        return [line[len(DIAGNOSTIC_PREFIX):] for line in self.stderr_text().splitlines()
                if line.startswith(DIAGNOSTIC_PREFIX)]

    def deal_lines(self):
        return [line.split() for line in self.diagnostic_lines()
                if len(line.split()) == 2 and line[0] in "HSDC"]


def screen_area(x, y, w, h):
    """A screen rectangle as a function (x, y) -> rgb, with the width and
    height the screen gave of it."""
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "ppm:-"],
                         check=True, capture_output=True).stdout
    header, width, height, data = parse_ppm(ppm)

    def pixel(px, py):
        i = header + 3 * (py * width + px)
        return tuple(data[i:i + 3])
    return pixel, width, height


def start_window_manager():
    """Starts openbox on the X server and waits until it manages the screen."""
    manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
    deadline = time.time() + 20
    while time.time() < deadline:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True, text=True).stdout
        if "window id" in out:
            return manager
        time.sleep(0.1)
    manager.kill()
    raise AssertionError("the window manager did not start")


def run_script(test, window_manager=False):
    """The frame of every end-to-end script: test(binary, *arguments) with the
    built game and the script's further arguments from its command line,
    under a window manager of its own (openbox) when asked. However the test
    ends, the games still running are killed and the window manager is
    stopped; the pass is told once the test has passed."""
    binary = os.path.abspath(sys.argv[1])
    manager = start_window_manager() if window_manager else None
    try:
        test(binary, *sys.argv[2:])
    finally:
        for process in STARTED:
            if process.poll() is None:
                process.kill()
                process.wait()
        if manager is not None:
            stop(manager)
    print("1 passed, 0 failed")


class Weston:
    """A weston of the test's own on a socket of its own, in a private runtime
    folder under folder, stopped at the end of a with block: nested in the X
    server (backend "x11", so that xdotool's input reaches its clients) or
    headless. Its desktop shell never idles or locks; its panel shows unless
    panel is False. debug lets weston-screenshooter take pictures."""

    def __init__(self, folder, backend, size=None, panel=True, debug=False):
        self.folder = folder
        self.runtime = os.path.join(folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(folder, "weston.ini")
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\nlocking=false\n" + ("" if panel else "panel-position=none\n"))
        self.socket = f"flipwell-{backend}-{os.getpid()}"
        self.env = {k: v for k, v in os.environ.items() if k not in ("WAYLAND_DISPLAY", "WAYLAND_SOCKET")}
        if backend != "x11":
            self.env.pop("DISPLAY", None)
        self.env.update(XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        command = ["weston", f"--backend={backend}-backend.so", "--use-pixman", f"--socket={self.socket}",
                   f"--config={config}"]
        if size is not None:
            command += [f"--width={size[0]}", f"--height={size[1]}"]
        if debug:
            command.append("--debug")
        self.log_path = os.path.join(folder, "weston.log")
        self.log = open(self.log_path, "w")
        # A session of its own: a signal meant for the test leaves weston to
        # be stopped in order.
        self.process = subprocess.Popen(command, env=self.env, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=self.log, start_new_session=True)
        started = settled(lambda: os.path.exists(os.path.join(self.runtime, self.socket))
                          or self.process.poll() is not None, bool, 20)
        if not started or self.process.poll() is not None:
            log = self.read_log()
            self.stop()
            raise AssertionError(f"weston ({backend}) did not start:\n" + log)

    def bring_pointer_to(self, x, y):
        """Puts the pointer at x, y for X and for weston alike. The X11 back
        end moves weston's pointer by the X pointer's moves, and one that was
        already inside weston's window when it mapped can leave the two apart
        for good (seen: by 640, 512, the pointer's place at the start, so that
        every click landed at the output's left edge). A move into each
        corner pushes weston's pointer against the output's edges, where the
        two agree again."""
        width, height = (int(v) for v in run("xdotool", "getdisplaygeometry").split())
        for px, py in ((0, 0), (width - 1, height - 1), (x, y)):
            run("xdotool", "mousemove", str(px), str(py))
            time.sleep(0.05)

    def client_environment(self):
        """A Wayland client's environment: the game on this weston, silent."""
        return dict(self.env, QT_QPA_PLATFORM="wayland", ALSOFT_DRIVERS="null")

    def read_log(self):
        self.log.flush()
        with open(self.log_path) as f:
            return f.read()

    def stop(self):
        if self.process.poll() is None:
            stop(self.process)
        self.log.close()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def screen_picture():
    """The whole screen as PPM bytes."""
    return subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout


def green_box(picture, width, height):
    """The bounding box (x, y, w, h) of the table green in a picture of the
    whole width x height screen (PPM bytes or a file's name), or None.

    Eroded by 12 pixels on each side, the few green pixels of the window's
    icon are gone, while the game area only shrinks by as much."""
    erode = 12
    green = "#%02X%02X%02X" % GREEN
    source, stdin = ("ppm:-", picture) if isinstance(picture, bytes) else (picture, None)
    box = subprocess.run(["convert", source, "-fill", "black", "+opaque", green, "-fill", "white",
                          "-opaque", green, "-morphology", "Erode", f"Rectangle:{2 * erode + 1}x1",
                          "-morphology", "Erode", f"Rectangle:1x{2 * erode + 1}", "-format", "%@", "info:"],
                         input=stdin, capture_output=True).stdout.decode().strip()
    w, rest = box.split("x", 1)
    h, x, y = rest.split("+")
    w, h, x, y = int(w), int(h), int(x), int(y)
    if w * h <= 1 or (w, h) == (width, height):
        return None
    # Erosion does not reach past the picture's edges.
    left, top = max(0, x - erode), max(0, y - erode)
    right, bottom = min(width, x + w + erode), min(height, y + h + erode)
    return left, top, right - left, bottom - top


def client_rectangle(window):
    """A window's own area (x, y, width, height) in root coordinates. Under a
    window manager xwininfo gives it truly; xdotool's position is off by the
    frame."""
    values = {}
    for line in run("xwininfo", "-id", window).splitlines():
        key, _, value = line.strip().partition(":")
        values[key] = value.strip()
    return (int(values["Absolute upper-left X"]), int(values["Absolute upper-left Y"]),
            int(values["Width"]), int(values["Height"]))


def game_area(window):
    """The screen rectangle (x, y, width, height) of the game area below the
    window's menu bar, right with and without a window manager since it is
    taken from the window's own area (client_rectangle)."""
    x, y, w, h = client_rectangle(window)
    # The game area fills the window's width and keeps 4:3 below the menu.
    height = w * 480 // 640
    return x, y + h - height, w, height


def parse_ppm(ppm):
    fields = []
    i = 0
    while len(fields) < 4:
        while ppm[i:i + 1].isspace():
            i += 1
        start = i
        while not ppm[i:i + 1].isspace():
            i += 1
        fields.append(ppm[start:i])
    return i + 1, int(fields[1]), int(fields[2]), ppm


def region_has_ink(pixel, x0, y0, x1, y1):
    """True when some texel of the region differs from the table green."""
    return any(pixel(x, y) != GREEN for y in range(y0, y1, 2) for x in range(x0, x1, 2))


def check(condition, message):
    if not condition:
        if not os.environ.get("DISPLAY"):
            raise AssertionError(message)
        # Keep what the screen showed for whoever reads the failure.
        # Named by the script and its process, so that a test run again, or
        # another test failing beside it, keeps the first picture.
        script = os.path.splitext(os.path.basename(sys.argv[0]))[0]
        picture = os.path.join(tempfile.gettempdir(), f"flipwell-e2e-failure-{script}-{os.getpid()}.png")
        subprocess.run(["import", "-window", "root", picture])
        raise AssertionError(f"{message} (screen saved in {picture})")
    print("ok -", message)


def shows(region):
    """Whether the screen shows something in a place of the game area (one of
    START_BUTTON, COUNTER, QUIT_BUTTON): a test for wait_for."""
    return lambda pixel: region_has_ink(pixel, *region)


def cell_centre(n):
    return 28 + 53 * (n % 12), 41 + 78 * (n // 12)


def whiteness(pixel, n):
    """How many sampled texels of cell n are white, as on a card's face."""
    x, y = cell_centre(n)
    return sum(1 for dy in range(-30, 30, 4) for dx in range(-20, 20, 4)
               if min(pixel(x + dx, y + dy)) > 200)


def choose_from_menu(game, opener, *keys):
    """Opens a drop-down by its mnemonic (opener, such as "alt+w") and sends
    keys to it once it is open: a key that comes before the drop-down has
    the keyboard goes to the game, where Return and Space play. On X the
    drop-down is a window of the game's own; elsewhere (a Wayland game, the
    view menu only) the screen shows it over the game area's top left."""
    if hasattr(game, "window"):
        before = set(visible_windows(pid=game.process.pid))

        def opened():
            return set(visible_windows(pid=game.process.pid)) - before
    else:
        corner = [(x, y) for x in range(4, 44, 4) for y in range(2, 12, 2)]
        shot = game.shot()
        covered = [shot(x, y) for x, y in corner]

        def opened():
            now = game.shot()
            return sum(now(x, y) != was for (x, y), was in zip(corner, covered)) > len(corner) // 2
    game.keys(opener)
    check(settled(opened, bool), f"{opener} opens its drop-down")
    game.keys(*keys)


def wait_for(game, condition, what, timeout=10.0):
    """Waits, as a player would, until the screen shows what is expected."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition(game.shot()):
            print("ok -", what)
            return
        time.sleep(0.05)
    check(False, what)


def settled(read, accept, timeout=10.0):
    """What read() gives once accept() takes it, or its last answer when the
    time is up: a loaded machine may take a moment to write or resize."""
    deadline = time.time() + timeout
    value = read()
    while not accept(value) and time.time() < deadline:
        time.sleep(0.05)
        value = read()
    return value


def steady(read, accept, what, timeout=10.0, pause=0.3):
    """What read() gives once accept() takes it and a read a pause later
    gives the same: a window manager or a compositor moves and sizes a
    window in steps."""
    deadline = time.time() + timeout
    last = None
    while time.time() < deadline:
        value = read()
        if value is not None and accept(value) and value == last:
            print("ok -", what, value)
            return value
        last = value
        time.sleep(pause)
    check(False, f"{what} (last {last})")


def windows_of(pid, count, what, timeout=5.0):
    """The process's shown windows once there are count of them: its own,
    and a drop-down or a box open."""
    windows = settled(lambda: visible_windows(pid=pid), lambda shown: len(shown) == count, timeout)
    check(len(windows) == count, what)
    return windows


def boxes_named(title, shown=True, pid=None, timeout=5.0):
    """The shown windows of that title once there is one (shown) or none
    (not shown), or what there is when the time is up."""
    return settled(lambda: visible_windows(name=f"^{title}$", pid=pid), lambda boxes: bool(boxes) == shown,
                   timeout)


def press_until_ended(process, window, key, timeout=10.0):
    """Sends the key to the window until its program ends, and gives the exit
    status (None if it still runs when the time is up). A key sent in the
    moment a window is mapped, before it takes keys, goes nowhere; the key's
    release may reach a window already gone, and xdotool's complaint about
    that does not matter."""
    deadline = time.time() + timeout
    while process.poll() is None and time.time() < deadline:
        subprocess.run(["xdotool", "key", "--window", window, key], capture_output=True)
        try:
            process.wait(timeout=0.5)
        except subprocess.TimeoutExpired:
            pass
    return process.poll()


def file_lines(path):
    """A text file's lines; none while it does not exist."""
    try:
        with open(path) as f:
            return f.read().splitlines()
    except FileNotFoundError:
        return []


def is_face_up(n):
    return lambda pixel: whiteness(pixel, n) > 60


def is_gone(n):
    x, y = cell_centre(n)
    return lambda pixel: not region_has_ink(pixel, x - 25, y - 37, x + 25, y + 38)


def deal(game, what="the deal ends", presses=1):
    """Presses 始める and waits until the deal has ended and the counter shows.
    With presses above one it presses again while the game has not started:
    a compositor under load may lose the first press after the window has
    moved under a still pointer. Once the game has started that place is
    bare table, so a press there does nothing."""
    for press in range(1, presses + 1):
        game.click(*START)
        if press == presses or settled(lambda: shows(COUNTER)(game.shot()), bool, 8):
            break
    wait_for(game, shows(COUNTER), what)


def turn_card_in_last_column(game, cell, presses=1):
    """Starts a game, turns a card of the last column, the first to be
    missed where the game area's scale is off, and checks its neighbour."""
    check(cell % 12 == 11, "the card is one of the last column")
    deal(game, presses=presses)
    game.click(*cell_centre(cell))
    wait_for(game, is_face_up(cell), f"a click turns card {cell} in the last column")
    check(not is_face_up(cell - 1)(game.shot()), "its neighbour stays face down")


def dealt_pairs(game):
    """The deal as the game's diagnostic lines tell it, checked to be whole,
    and the 26 pairs it makes: each rank's first two cards, then its last
    two, the ranks in the order they first lie."""
    lines = game.deal_lines()
    check(len(lines) == 52, "the deal wrote 52 diagnostic lines")
    by_rank = {}
    for cell, (_, rank) in enumerate(lines):
        by_rank.setdefault(rank, []).append(cell)
    return lines, [(cells[i], cells[i + 1]) for cells in by_rank.values() for i in (0, 2)]


def play_whole_game(game):
    deal(game, "the deal ends and the counter shows")
    _, pairs = dealt_pairs(game)
    for a, b in pairs:
        game.click(*cell_centre(a))
        wait_for(game, is_face_up(a), f"card {a} turns over")
        time.sleep(0.1)  # the turn is open again two frames after the flip
        game.click(*cell_centre(b))
        wait_for(game, lambda p: is_gone(a)(p) and is_gone(b)(p), f"the pair {a}, {b} leaves")
    return len(pairs)


def main(binary):
    folder = scratch_folder("flipwell-e2e-")

    # The first run turns the diagnostic lines on: the deal's tell where the
    # cards lie.
    game = Game(binary, folder, diagnostics=True)
    wait_for(game, shows(START_BUTTON), "the title is drawn")
    title = game.shot()
    start_up = game.diagnostic_lines()
    check("not found Marquee.dll" in start_up and "セーブ読み込み失敗" in start_up,
          "turned on, the start-up's diagnostic lines reach standard error")
    for row in range(5):
        y = 64 + 48 * row
        check(all(region_has_ink(title, x, y, x + 32, y + 32) for x in (136, 168, 200)),
              f"title row {row + 1} shows three dashes")
    check(region_has_ink(title, 256, 416, 384, 448), "the title shows the start button")

    turns = play_whole_game(game)
    wait_for(game, shows(START_BUTTON), "the result screen appears")
    result = game.shot()
    check(region_has_ink(result, 196, 224, 260, 256), "the result shows the turn count in the middle")
    check(region_has_ink(result, 292, 224, 420, 256), "the result shows the turn label")
    check(not region_has_ink(result, 0, 0, 640, 200), "the table is empty on the result screen")
    check(region_has_ink(result, 256, 416, 384, 448), "the result shows the finish button")

    record = open(os.path.join(folder, "data", "flipwell.sav"), "rb").read()
    check(len(record) == 24, "the record file holds 24 bytes")
    entries = struct.unpack("<5i", record[4:])
    check(entries == (turns, 0, 0, 0, 0), f"the record file holds the result {turns}")

    game.click(*START)  # 終わる
    time.sleep(0.4)
    check(game.quit() == 0, "Escape ends the program with status 0")

    game = Game(binary, folder)
    wait_for(game, shows(START_BUTTON), "the second start's title is drawn")
    title = game.shot()
    check(not region_has_ink(title, 140, 64, 166, 96) and region_has_ink(title, 168, 64, 232, 96),
          "a second start shows the two-digit result in row 1")
    check(region_has_ink(title, 136, 112, 168, 144), "row 2 still shows dashes")

    choose_from_menu(game, "alt+s", *["Down"] * 5, "Return")
    expected = ["[SETTING]", "SE = 50", "BGM = 70", "ZOOM = 0"]
    ini = settled(lambda: file_lines(os.path.join(folder, "data", "flipwell.ini")),
                  lambda lines: lines == expected)
    check(ini == expected,
          "SE 50 from the menu leaves the settings file with four lines")

    choose_from_menu(game, "alt+w", "Return")
    screen_height = int(run("xdotool", "getdisplaygeometry").split()[1])
    _, _, _, height = settled(lambda: client_rectangle(game.window), lambda r: r[3] == screen_height)
    check(height == screen_height, "zoom makes the window as high as the work area")
    game.click(*START)
    wait_for(game, shows(COUNTER), "the zoomed deal ends")
    game.click(*cell_centre(13))
    wait_for(game, is_face_up(13), "a click in the zoomed window turns the card under the pointer")
    check(not is_face_up(12)(game.shot()) and not is_face_up(14)(game.shot()),
          "its neighbours stay face down")
    check(game.quit() == 0, "the zoomed game ends with status 0")
    check(game.stderr_text() == "",
          "with the diagnostics off, a start, a deal and a quit write nothing to standard error")
    ini = open(os.path.join(folder, "data", "flipwell.ini")).read().splitlines()
    check("ZOOM = 1" in ini, "the zoom is kept in the settings file")


if __name__ == "__main__":
    run_script(main)

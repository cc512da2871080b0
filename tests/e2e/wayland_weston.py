#!/usr/bin/env python3
"""The built game as a native Wayland client, under a headless weston.

Starts weston with its headless back end and CPU renderer on a socket of its
own in a private runtime folder, then the game twice in a fresh folder: at
640 x 480, and zoomed as restored from the settings file. Weston's
screenshooter shows what the compositor presents: the game's table, 4:3 to
the pixel, with its start button, wholly inside the 1280 x 1024 output
(zoomed: in a maximised window). The game is then asked to end with SIGTERM,
as a desktop session does, and must end through its own teardown, by that
signal; weston is stopped last.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 1280, 1024
GREEN = "#22B14C"
ERODE = 12


def check(condition, message):
    if not condition:
        raise AssertionError(message)
    print("ok -", message)


class Weston:
    def __init__(self, folder):
        self.folder = folder
        self.runtime = os.path.join(folder, "runtime")
        os.mkdir(self.runtime, 0o700)
        config = os.path.join(folder, "weston.ini")
        # No panel: Wayland tells a client nothing of one, so a client's
        # work area is the whole output.
        with open(config, "w") as f:
            f.write("[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\n")
        self.socket = f"flipwell-test-{os.getpid()}"
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, WAYLAND_DISPLAY=self.socket)
        self.env.pop("DISPLAY", None)
        self.log = open(os.path.join(folder, "weston.log"), "w")
        self.process = subprocess.Popen(
            ["weston", "--backend=headless-backend.so", "--use-pixman", f"--width={WIDTH}",
             f"--height={HEIGHT}", f"--socket={self.socket}", f"--config={config}", "--debug"],
            env=self.env, stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        deadline = time.time() + 20
        while not os.path.exists(os.path.join(self.runtime, self.socket)):
            if self.process.poll() is not None or time.time() > deadline:
                raise AssertionError("weston did not start:\n" + self.read_log())
            time.sleep(0.05)

    def read_log(self):
        self.log.flush()
        with open(os.path.join(self.folder, "weston.log")) as f:
            return f.read()

    def green_box(self):
        """The bounding box (w, h, x, y) of the table green on the output, or None."""
        shots = os.path.join(self.folder, "shots")
        shutil.rmtree(shots, ignore_errors=True)
        os.mkdir(shots)
        subprocess.run(["weston-screenshooter"], cwd=shots, env=self.env, stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=10)
        names = os.listdir(shots)
        if not names:
            return None
        shot = os.path.join(shots, names[0])
        self.last_shot = os.path.join(self.folder, "last-shot.png")
        shutil.copy(shot, self.last_shot)
        size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True).stdout
        check_size = size.split() == [str(WIDTH), str(HEIGHT)]
        if not check_size:
            raise AssertionError(f"the screenshot is {size}, not the output's size")
        # Green pixels as white; eroded by 12 pixels on each side, the
        # window's icon in the title bar, a few green pixels, is gone, while
        # the game area only shrinks by as much.
        box = subprocess.run(["convert", shot, "-fill", "black", "+opaque", GREEN, "-fill", "white",
                              "-opaque", GREEN, "-morphology", "Erode", f"Rectangle:{2 * ERODE + 1}x1",
                              "-morphology", "Erode", f"Rectangle:1x{2 * ERODE + 1}", "-format", "%@", "info:"],
                             capture_output=True, text=True).stdout.strip()
        w, rest = box.split("x", 1)
        h, x, y = rest.split("+")
        w, h, x, y = int(w), int(h), int(x), int(y)
        if w * h <= 1 or (w, h) == (WIDTH, HEIGHT):
            return None
        return w + 2 * ERODE, h + 2 * ERODE, x - ERODE, y - ERODE

    def has_ink(self, box, lx0, ly0, lx1, ly1):
        """Whether a logical region of the game area holds anything but table green."""
        w, h, x, y = box
        crop = f"{(lx1 - lx0) * w // 640}x{(ly1 - ly0) * h // 480}+{x + lx0 * w // 640}+{y + ly0 * h // 480}"
        mean = subprocess.run(["convert", self.last_shot, "-crop", crop, "-fill", "black", "+opaque", GREEN,
                               "-fill", "white", "-opaque", GREEN, "-format", "%[fx:mean]", "info:"],
                              capture_output=True, text=True).stdout.strip()
        return float(mean) < 0.99

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.log.close()


def run_game(weston, binary, folder, expected_size):
    game = subprocess.Popen([binary], cwd=folder, env=dict(weston.env, QT_QPA_PLATFORM="wayland",
                                                           ALSOFT_DRIVERS="null"),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=open(os.path.join(folder, "stderr.txt"), "w"))
    try:
        box = None
        deadline = time.time() + 20
        while time.time() < deadline:
            box = weston.green_box()
            if box is not None and (box[0], box[1]) == expected_size:
                break
            if game.poll() is not None:
                break
            time.sleep(0.2)
        check(game.poll() is None, "the game runs under Wayland")
        check(box is not None, "weston presents the game's frames")
        w, h, x, y = box
        check((w, h) == expected_size, f"the game area is {w} x {h}, expected {expected_size[0]} x {expected_size[1]}")
        check(abs(w * 3 - h * 4) <= 4, "the game area is 4:3, to the pixel")
        # The frame drawn around it by Qt and the menu bar above it need room.
        check(x >= 1 and x + w <= WIDTH - 1 and y >= 40 and y + h <= HEIGHT - 1,
              f"the game area at {x}, {y} leaves its window room on the {WIDTH} x {HEIGHT} output")
        check(weston.has_ink(box, 256, 416, 384, 448), "the title screen shows the start button")
        check(not weston.has_ink(box, 400, 100, 600, 300), "the table beside the ranking is empty")
        game.send_signal(signal.SIGTERM)
        code = game.wait(timeout=10)
        check(code == -signal.SIGTERM, f"SIGTERM ends the game through its teardown, by that signal (status {code})")
    finally:
        if game.poll() is None:
            game.kill()
            game.wait()


def main():
    binary = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="flipwell-wayland-")
    weston = Weston(folder)
    try:
        check(weston.process.poll() is None, "headless weston runs on its own socket")
        game_folder = os.path.join(folder, "game")
        os.makedirs(os.path.join(game_folder, "data"))
        run_game(weston, binary, game_folder, (640, 480))
        with open(os.path.join(game_folder, "data", "flipwell.ini"), "w") as f:
            f.write("[SETTING]\nZOOM = 1\n")
        # Zoomed, the window is maximised: Qt draws the frame itself, 3
        # pixels at either side, and the picture is as wide as the rest,
        # 1274 x 955.
        run_game(weston, binary, game_folder, (1274, 955))
    except AssertionError:
        print("weston's log:\n" + weston.read_log())
        print("last screenshot kept in", getattr(weston, "last_shot", "(none)"))
        raise
    finally:
        weston.stop()
    check(weston.process.returncode == 0, f"weston ends cleanly (status {weston.process.returncode})")
    shutil.rmtree(folder, ignore_errors=True)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()

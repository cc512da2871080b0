#!/usr/bin/env python3
"""The zoom under weston's desktop shell, with its panel, as a player meets it.

Run inside an X server (with_xvfb.sh) of the output's size: starts weston
nested in it (its X11 back end, so xdotool's input reaches the game), then
the built game as a Wayland client in a fresh folder. The zoom chosen from
the menu and the zoom restored at the next start must both show the game
area whole on the output, 4:3, below the panel; a click on a card in the
last column must turn that card; the zoom chosen off gives 640 x 480 back.
"""
import os
import subprocess
import sys
import time

from play_game import (cell_centre, check, choose_from_menu, is_face_up, region_has_ink, run,
                       scratch_folder, screen_area, wait_for)

GREEN = "#22B14C"
ERODE = 12


def green_box(width, height):
    """The bounding box (x, y, w, h) of the table green on the screen, or None.

    Eroded by 12 pixels on each side, the few green pixels of the window's
    icon are gone, while the game area only shrinks by as much."""
    shot = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], check=True,
                          capture_output=True).stdout
    box = subprocess.run(["convert", "ppm:-", "-fill", "black", "+opaque", GREEN, "-fill", "white",
                          "-opaque", GREEN, "-morphology", "Erode", f"Rectangle:{2 * ERODE + 1}x1",
                          "-morphology", "Erode", f"Rectangle:1x{2 * ERODE + 1}", "-format", "%@", "info:"],
                         input=shot, capture_output=True).stdout.decode().strip()
    w, rest = box.split("x", 1)
    h, x, y = rest.split("+")
    w, h, x, y = int(w), int(h), int(x), int(y)
    if w * h <= 1 or (w, h) == (width, height):
        return None
    # Erosion does not reach past the screen's edges.
    left, top = max(0, x - ERODE), max(0, y - ERODE)
    right, bottom = min(width, x + w + ERODE), min(height, y + h + ERODE)
    return left, top, right - left, bottom - top


class WaylandGame:
    """The game under the nested weston: the screen is weston's output."""

    def __init__(self, binary, folder, env, screen):
        self.screen = screen
        self.process = subprocess.Popen([binary], cwd=folder, env=env, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL,
                                        stderr=open(os.path.join(folder, "stderr.txt"), "w"))
        self.box = None

    def settle(self, accept, what, timeout=20.0):
        """Waits until the game area's box is accepted and stays the same."""
        deadline = time.time() + timeout
        last = None
        while time.time() < deadline:
            if self.process.poll() is not None:
                check(False, f"the game runs under weston (it ended with status {self.process.returncode})")
            box = green_box(*self.screen)
            if box is not None and accept(box) and box == last:
                self.box = box
                print("ok -", what, box)
                return box
            last = box
            time.sleep(0.3)
        check(False, f"{what} (last box {last})")

    def client(self):
        return self.box

    def shot(self):
        x, y, w, h = self.box
        pixel, width, height = screen_area(x, y, w, h)
        return lambda lx, ly: pixel(int((lx + 0.5) * width / 640), int((ly + 0.5) * height / 480))

    def click(self, lx, ly):
        x, y, w, h = self.box
        sx, sy = x + int((lx + 0.5) * w / 640), y + int((ly + 0.5) * h / 480)
        # The pointer comes to the place in two moves, as a hand's does, and
        # rests there a moment before the press: weston takes the press where
        # it last saw the pointer.
        run("xdotool", "mousemove", str(sx - 1), str(sy))
        time.sleep(0.05)
        run("xdotool", "mousemove", str(sx), str(sy))
        time.sleep(0.05)
        run("xdotool", "mousedown", "1")
        time.sleep(0.08)
        run("xdotool", "mouseup", "1")

    def keys(self, *names):
        for name in names:
            run("xdotool", "key", name)
            time.sleep(0.3)

    def quit(self):
        self.keys("Escape")
        return self.process.wait(timeout=10)


def check_inside_output(box, screen, panel, what):
    x, y, w, h = box
    check(w * 3 == h * 4 or abs(w * 3 - h * 4) <= 4, f"{what}: the game area {w} x {h} is 4:3")
    check(x >= 0 and y >= panel and x + w <= screen[0] and y + h <= screen[1],
          f"{what}: the game area at {x}, {y} lies on the {screen[0]} x {screen[1]} output, below the panel")
    check(w > screen[0] * 9 // 10 or h > (screen[1] - panel) * 8 // 10, f"{what}: the zoom fills the output")


def turn_card(game, cell):
    check(cell % 12 == 11, "the card is one of the last column")
    # 始める. A compositor under load may lose the first press after the
    # window has moved under a still pointer; once the game has started,
    # that place is bare table, so pressing it again does nothing there.
    for attempt in range(3):
        game.click(320, 432)
        deadline = time.time() + 8
        while time.time() < deadline and not region_has_ink(game.shot(), 480, 384, 608, 416):
            time.sleep(0.1)
        if region_has_ink(game.shot(), 480, 384, 608, 416):
            break
    wait_for(game, lambda p: region_has_ink(p, 480, 384, 608, 416), "the deal ends")
    game.click(*cell_centre(cell))
    wait_for(game, is_face_up(cell), f"a click turns card {cell} in the last column")
    check(not is_face_up(cell - 1)(game.shot()), "its neighbour stays face down")


def main():
    binary = os.path.abspath(sys.argv[1])
    screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
    folder = scratch_folder("flipwell-wayland-zoom-")
    runtime = os.path.join(folder, "runtime")
    os.mkdir(runtime, 0o700)
    config = os.path.join(folder, "weston.ini")
    with open(config, "w") as f:
        f.write("[core]\nidle-time=0\n[shell]\nlocking=false\n")
    socket = f"flipwell-zoom-{os.getpid()}"
    env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=socket, QT_QPA_PLATFORM="wayland",
               ALSOFT_DRIVERS="null")
    log = open(os.path.join(folder, "weston.log"), "w")
    weston = subprocess.Popen(["weston", "--backend=x11-backend.so", "--use-pixman", f"--width={screen[0]}",
                               f"--height={screen[1]}", f"--socket={socket}", f"--config={config}"],
                              env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    try:
        deadline = time.time() + 20
        while not os.path.exists(os.path.join(runtime, socket)):
            if weston.poll() is not None or time.time() > deadline:
                check(False, "weston starts nested in the X server")
            time.sleep(0.05)
        time.sleep(1.0)  # the shell draws its panel
        # The panel is the output's top rows that are not its background.
        panel = 32
        run("xdotool", "mousemove", str(screen[0] // 2), str(screen[1] // 2))
        game_folder = os.path.join(folder, "game")
        os.makedirs(os.path.join(game_folder, "data"))

        game = WaylandGame(binary, game_folder, env, screen)
        game.settle(lambda b: b[2:] == (640, 480), "the game starts at 640 x 480")
        choose_from_menu(game, "alt+w", "Return")
        zoomed = game.settle(lambda b: b[2] > 640, "the menu's zoom grows the game area")
        check_inside_output(zoomed, screen, panel, "zoomed from the menu")
        turn_card(game, 11)
        check(game.quit() == 0, "the zoomed game ends with status 0")
        ini = open(os.path.join(game_folder, "data", "flipwell.ini")).read().splitlines()
        check("ZOOM = 1" in ini, "the zoom is kept in the settings file")

        game = WaylandGame(binary, game_folder, env, screen)
        restored = game.settle(lambda b: b[2] > 640, "the zoom is restored at start-up")
        check_inside_output(restored, screen, panel, "zoomed at start-up")
        check(restored == zoomed, f"the restored zoom {restored} is the menu's {zoomed}")
        turn_card(game, 35)
        choose_from_menu(game, "alt+w", "Return")
        # The cards cover the table's upper part: only the width tells.
        game.settle(lambda b: b[2] == 640, "the zoom chosen off gives the 640 wide game area back")
        check(game.quit() == 0, "the game ends with status 0")
    finally:
        weston.terminate()
        try:
            weston.wait(timeout=10)
        except subprocess.TimeoutExpired:
            weston.kill()
            weston.wait()
        log.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()

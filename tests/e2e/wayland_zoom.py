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
import time

from play_game import (Weston, check, choose_from_menu, end_with_script, green_box, run, run_script, scratch_folder,
                       screen_area, screen_picture, steady, turn_card_in_last_column)


class WaylandGame:
    """The game under the nested weston: the screen is weston's output."""

    def __init__(self, binary, folder, env, screen):
        self.screen = screen
        # The client's protocol log: when a press or a key goes astray, the
        # input events the game was sent tell whether the compositor had it.
        self.log = os.path.join(folder, "stderr.txt")
        self.process = end_with_script(subprocess.Popen([binary], cwd=folder, env=dict(env, WAYLAND_DEBUG="1"),
                                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                                        stderr=open(self.log, "w")))
        self.box = None

    def input_events(self, last=40):
        """The last input and shell events the game was sent."""
        kinds = ("wl_pointer@", "wl_keyboard@", "xdg_popup@", "xdg_toplevel@")
        with open(self.log, errors="replace") as f:
            lines = [line.rstrip() for line in f if " -> " not in line and any(k in line for k in kinds)]
        return lines[-last:]

    def settle(self, accept, what):
        """Waits until the game area's box is accepted and stays the same."""
        def box():
            if self.process.poll() is not None:
                check(False, f"the game runs under weston (it ended with status {self.process.returncode})")
            return green_box(screen_picture(), *self.screen)
        self.box = steady(box, accept, what, timeout=20)
        return self.box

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
        """Presses each key, or keys together, held a moment as a hand holds
        them: weston opens a drop-down only for the seat's last input, so a
        drop-down asked for after a release already sent (xdotool's own
        presses last a few milliseconds) is closed at once."""
        for name in names:
            run("xdotool", "keydown", name)
            time.sleep(0.1)
            run("xdotool", "keyup", name)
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


def main(binary):
    games = []
    try:
        play(binary, games)
    except AssertionError:
        if games:
            print("The last input events the game was sent:", *games[-1].input_events(), sep="\n  ")
        raise


def play(binary, games):
    screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
    folder = scratch_folder("flipwell-wayland-zoom-")
    with Weston(folder, "x11", size=screen) as weston:
        time.sleep(1.0)  # the shell draws its panel
        # The panel is the output's top rows that are not its background.
        panel = 32
        weston.bring_pointer_to(screen[0] // 2, screen[1] // 2)
        game_folder = os.path.join(folder, "game")
        os.makedirs(os.path.join(game_folder, "data"))
        env = weston.client_environment()

        game = WaylandGame(binary, game_folder, env, screen)
        games.append(game)
        game.settle(lambda b: b[2:] == (640, 480), "the game starts at 640 x 480")
        choose_from_menu(game, "alt+w", "Return")
        zoomed = game.settle(lambda b: b[2] > 640, "the menu's zoom grows the game area")
        check_inside_output(zoomed, screen, panel, "zoomed from the menu")
        turn_card_in_last_column(game, 11, presses=3)
        check(game.quit() == 0, "the zoomed game ends with status 0")
        ini = open(os.path.join(game_folder, "data", "flipwell.ini")).read().splitlines()
        check("ZOOM = 1" in ini, "the zoom is kept in the settings file")

        game = WaylandGame(binary, game_folder, env, screen)
        games.append(game)
        restored = game.settle(lambda b: b[2] > 640, "the zoom is restored at start-up")
        check_inside_output(restored, screen, panel, "zoomed at start-up")
        check(restored == zoomed, f"the restored zoom {restored} is the menu's {zoomed}")
        turn_card_in_last_column(game, 35, presses=3)
        choose_from_menu(game, "alt+w", "Return")
        # The cards cover the table's upper part: only the width tells.
        game.settle(lambda b: b[2] == 640, "the zoom chosen off gives the 640 wide game area back")
        check(game.quit() == 0, "the game ends with status 0")


if __name__ == "__main__":
    run_script(main)

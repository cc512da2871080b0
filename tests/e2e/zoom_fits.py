#!/usr/bin/env python3
"""The zoom on a 5:4 screen under a window manager, as a player meets it.

Run inside an X server (with_xvfb.sh) without a window manager: starts openbox
itself, then the built game in a fresh folder. The zoom chosen from the menu
and the zoom restored at the next start must both give one window that lies
wholly inside the screen, frame included, and a click on a card in the last
column must turn that card.
"""
import os

from play_game import (Game, check, choose_from_menu, client_rectangle, run, run_script, scratch_folder, settled,
                       steady, turn_card_in_last_column)


def frame_extents(window):
    """left, right, top, bottom of the window manager's frame around the window."""
    out = settled(lambda: run("xprop", "-id", window, "_NET_FRAME_EXTENTS"), lambda extents: "=" in extents)
    if "=" not in out:
        raise AssertionError("the window manager gave the window no frame")
    return [int(v) for v in out.split("=")[1].split(",")]


def outer_rectangle(game):
    """The window as the player sees it: frame, caption and menu bar included."""
    x, y, w, h = client_rectangle(game.window)
    left, right, top, bottom = frame_extents(game.window)
    return x - left, y - top, w + left + right, h + top + bottom


def check_inside_screen(rect, screen, what):
    x, y, w, h = rect
    check(x >= 0 and y >= 0 and x + w <= screen[0] and y + h <= screen[1],
          f"{what}: the window {w} x {h} at {x}, {y} lies inside the {screen[0]} x {screen[1]} screen")


def main(binary):
    screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
    folder = scratch_folder("flipwell-zoom-")
    game = Game(binary, folder)
    unzoomed = outer_rectangle(game)
    check_inside_screen(unzoomed, screen, "at 640 x 480")
    choose_from_menu(game, "alt+w", "Return")
    zoomed = steady(lambda: outer_rectangle(game), lambda rect: rect != unzoomed,
                    "the menu's zoom changes the window")
    check_inside_screen(zoomed, screen, "zoomed from the menu")
    check(zoomed[2] > screen[0] * 9 // 10 or zoomed[3] > screen[1] * 9 // 10,
          "the zoomed window fills the screen's width or height")
    x, y, w, h = game.client()
    check(w * 3 == h * 4, f"the zoomed game area {w} x {h} is 4:3")
    turn_card_in_last_column(game, 11)
    check(game.quit() == 0, "the zoomed game ends with status 0")
    ini = open(os.path.join(folder, "data", "flipwell.ini")).read().splitlines()
    check("ZOOM = 1" in ini, "the zoom is kept in the settings file")

    game = Game(binary, folder)
    restored = outer_rectangle(game)
    check_inside_screen(restored, screen, "zoomed at start-up")
    check(restored == zoomed, f"the restored zoom {restored} is the menu's {zoomed}")
    turn_card_in_last_column(game, 35)
    check(game.quit() == 0, "the game ends with status 0")


if __name__ == "__main__":
    run_script(main, window_manager=True)

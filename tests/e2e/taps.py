#!/usr/bin/env python3
"""Taps, as a touchpad's tap-to-click gives them, are taken in the real window.

Run inside an X server (with_xvfb.sh) without a window manager: starts openbox
itself, then the built game in a fresh folder with its diagnostic lines on, to
read the deal from them. Every click is `xdotool click 1`, the press and its
release in one go: a tap on 始める starts the deal, then taps on face-down
cards, a turn that misses and turns that take pairs, each card checked on the
screen to have turned over.
"""
import time

from play_game import (COUNTER, GREEN, START, START_BUTTON, Game, cell_centre, check, dealt_pairs, is_face_up,
                       is_gone, region_has_ink, run, run_script, scratch_folder, screen_area, shows, wait_for,
                       whiteness)


def tap(game, lx, ly):
    """A press and its release together, with the pointer moved there first."""
    x, y, w, h = game.client()
    sx = x + int((lx + 0.5) * w / 640)
    sy = y + int((ly + 0.5) * h / 480)
    run("xdotool", "mousemove", str(sx), str(sy), "click", "1")


def is_face_down(n):
    x, y = cell_centre(n)
    return lambda pixel: whiteness(pixel, n) < 20 and region_has_ink(pixel, x - 25, y - 37, x + 25, y + 38)


def tap_card(game, n, what):
    tap(game, *cell_centre(n))
    # The second card of a pair may leave before a screenshot sees it up.
    wait_for(game, lambda p: is_face_up(n)(p) or is_gone(n)(p), f"a tap turns card {n} ({what})")


def main(binary):
    folder = scratch_folder("flipwell-taps-")
    game = Game(binary, folder, diagnostics=True)
    wait_for(game, shows(START_BUTTON), "the title is drawn")
    # The framed window's game area is where the taps go: the title's top
    # and bottom rows are the table's green, the row above is the menu bar.
    x, y, w, h = game.client()
    pixel, _, _ = screen_area(x, y - 1, w, h + 1)
    check(all(pixel(px, 1) == GREEN and pixel(px, h) == GREEN for px in range(0, w, 4))
          and pixel(w // 2, 0) != GREEN,
          f"the game area {w} x {h} at {x}, {y} is the window's, below its menu bar")
    tap(game, *START)
    wait_for(game, shows(COUNTER), "a tap on the start button deals and the counter shows")
    lines, pairs = dealt_pairs(game)
    time.sleep(0.1)

    # A turn that misses: both cards turn over, then back.
    a = 0
    b = next(cell for cell in range(1, 52) if lines[cell][1] != lines[a][1])
    tap_card(game, a, "first of a miss")
    time.sleep(0.1)  # the turn is open again two frames after the flip
    tap_card(game, b, "second of a miss")
    wait_for(game, lambda p: is_face_down(a)(p) and is_face_down(b)(p), "the miss turns both back")
    time.sleep(0.15)

    # Three pairs, each of its own rank.
    for a, b in pairs[:6:2]:
        tap_card(game, a, "first of a pair")
        time.sleep(0.1)
        tap_card(game, b, "second of a pair")
        wait_for(game, lambda p: is_gone(a)(p) and is_gone(b)(p), f"the pair {a}, {b} leaves")
        time.sleep(0.1)
    check(game.quit() == 0, "the game ends with status 0")


if __name__ == "__main__":
    run_script(main, window_manager=True)

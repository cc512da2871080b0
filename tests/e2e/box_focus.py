#!/usr/bin/env python3
"""Boxes over the game window under openbox: centred on it, and the window has
the keyboard again once they close.

Run inside an X server (with_xvfb.sh). Opens the version box from the help
menu by keyboard: it stands centred over the game's window; Return closes it.
Then starts a game and asks to quit with the quit button; OK in the quit box
leads back to the title, and Escape, with no click in between, ends the game.
  box_focus.py <flipwell binary>
"""
import os
import sys
import time

from play_game import (Game, check, choose_from_menu, client_rectangle, region_has_ink, run, scratch_folder, settled,
                       start_window_manager, visible_windows, wait_for)


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def open_box(name, what):
    boxes = settled(lambda: visible_windows(name=name), bool, 5)
    check(boxes, what)
    return boxes[0]


def main():
    binary = os.path.abspath(sys.argv[1])
    folder = scratch_folder("flipwell-e2e-box-")
    manager = start_window_manager()
    try:
        game = Game(binary, folder)
        wait_for(game, lambda p: region_has_ink(p, 256, 416, 384, 448), "the title is drawn")

        choose_from_menu(game, "alt+h", "Return")
        box = open_box("^バージョン情報$", "the help menu opens the version box")
        (bx, by), (wx, wy) = centre(client_rectangle(box)), centre(client_rectangle(game.window))
        check(abs(bx - wx) <= 2 and abs(by - wy) <= 2,
              f"the version box is centred over the window ({bx}, {by} against {wx}, {wy})")
        run("xdotool", "key", "Return")
        settled(lambda: visible_windows(name="^バージョン情報$"), lambda v: not v, 5)
        check(run("xdotool", "getwindowfocus").strip() == game.window,
              "the window has the keyboard again after the version box")

        game.click(320, 432)  # 始める
        wait_for(game, lambda p: region_has_ink(p, 40, 420, 150, 444), "the game starts")
        time.sleep(3)  # the quit button answers once the deal has ended
        game.click(92, 426)  # やめる
        open_box("^中断$", "the quit button asks in a box")
        run("xdotool", "key", "Return")
        wait_for(game, lambda p: region_has_ink(p, 256, 416, 384, 448), "OK leads back to the title")
        run("xdotool", "key", "Escape")
        code = game.process.wait(timeout=10)
        check(code == 0, "Escape ends the game without a click in between")
    finally:
        manager.terminate()
        manager.wait()
    print("PASS")


if __name__ == "__main__":
    main()

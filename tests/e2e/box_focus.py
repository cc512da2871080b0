#!/usr/bin/env python3
"""Boxes over the game window under openbox: centred on it, and the window has
the keyboard again once they close.

Run inside an X server (with_xvfb.sh). Opens the version box from the help
menu by keyboard: it stands centred over the game's window; Return closes it.
Then starts a game and asks to quit with the quit button; OK in the quit box
leads back to the title, and Escape, with no click in between, ends the game.
  box_focus.py <flipwell binary>
"""
import time

from play_game import (QUIT_BUTTON, START, START_BUTTON, Game, boxes_named, check, choose_from_menu,
                       client_rectangle, run, run_script, scratch_folder, shows, wait_for)


def centre(rect):
    x, y, w, h = rect
    return x + w / 2, y + h / 2


def main(binary):
    folder = scratch_folder("flipwell-e2e-box-")
    game = Game(binary, folder)
    wait_for(game, shows(START_BUTTON), "the title is drawn")

    choose_from_menu(game, "alt+h", "Return")
    boxes = boxes_named("バージョン情報")
    check(boxes, "the help menu opens the version box")
    (bx, by), (wx, wy) = centre(client_rectangle(boxes[0])), centre(client_rectangle(game.window))
    check(abs(bx - wx) <= 2 and abs(by - wy) <= 2,
          f"the version box is centred over the window ({bx}, {by} against {wx}, {wy})")
    run("xdotool", "key", "Return")
    boxes_named("バージョン情報", shown=False)
    check(run("xdotool", "getwindowfocus").strip() == game.window,
          "the window has the keyboard again after the version box")

    game.click(*START)  # 始める
    wait_for(game, shows(QUIT_BUTTON), "the game starts")
    time.sleep(3)  # the quit button answers once the deal has ended
    game.click(92, 426)  # やめる
    check(boxes_named("中断"), "the quit button asks in a box")
    run("xdotool", "key", "Return")
    wait_for(game, shows(START_BUTTON), "OK leads back to the title")
    run("xdotool", "key", "Escape")
    code = game.process.wait(timeout=10)
    check(code == 0, "Escape ends the game without a click in between")


if __name__ == "__main__":
    run_script(main, window_manager=True)

#!/usr/bin/env python3
"""A game played by keyboard alone in the real window.

Run inside an X server (with_xvfb.sh) without a window manager: starts openbox
itself, then the built game in a fresh folder with its diagnostic lines on, to
read the deal from them. No mouse button is pressed: Tab shows the focus on
始める and Return presses it; after the deal the focus stands on the first
card; the arrows take it to each card of each pair, Return and Space turn
them; on the way Tab goes to やめる, Space opens the quit box, Escape answers
it (the game goes on) and Shift+Tab comes back to the card the focus left.
The focus frame is checked on the screen before the presses of the first
turns. Eight pairs in, Tab, Space and Return in the box abandon the game, and
the title comes back with the focus on 始める.

With --whole, every pair is taken instead: the result comes with the focus
on 終わる, the record file holds the turns, and Return leads to the title.
That takes a minute, too long for the suite; the suite runs the short game.
"""
import os
import struct
import time
from collections import deque

from play_game import (COUNTER, START_BUTTON, Game, boxes_named, cell_centre, check, dealt_pairs, is_face_up,
                       is_gone, region_has_ink, run, run_script, scratch_folder, settled, shows, wait_for)

COLUMNS = 12
ROWS = 5
FOCUS = (0xFF, 0xFF, 0x00)


def is_focus_colour(rgb):
    # Close: the ranking's orange (255, 200, 14) is near.
    return all(abs(a - b) < 24 for a, b in zip(rgb, FOCUS))


def frame_round(pixel, left, top, width, height):
    """True when the focus frame's four strips lie round the rectangle: the
    middle of each strip, which sits on the rectangle's edge, is yellow."""
    return all(is_focus_colour(pixel(x, y)) for x, y in (
        (left + width // 2, top), (left + width // 2, top + height - 1),
        (left, top + height // 2), (left + width - 1, top + height // 2)))


def card_focused(n):
    x, y = cell_centre(n)
    return lambda pixel: frame_round(pixel, x - 25, y - 37, 50, 75)


def button_focused(left):
    return lambda pixel: frame_round(pixel, left, 416, 128, 32)


def no_focus(pixel):
    return not any(is_focus_colour(pixel(x, y)) for y in range(0, 480, 3) for x in range(0, 640, 3))


def arrow_path(lying, start, target):
    """The fewest arrow keys from one card to another, as the game moves:
    over empty places in the direction of the move, stopping at the edge."""
    moves = {"Left": (-1, 0), "Right": (1, 0), "Up": (0, -1), "Down": (0, 1)}

    def step(place, delta):
        column, row = place % COLUMNS + delta[0], place // COLUMNS + delta[1]
        while 0 <= column < COLUMNS and 0 <= row < ROWS:
            if column + COLUMNS * row in lying:
                return column + COLUMNS * row
            column, row = column + delta[0], row + delta[1]
        # Nothing straight on: the nearest card of the nearest line beyond.
        best = None
        for other in sorted(lying):
            columns, rows = other % COLUMNS - place % COLUMNS, other // COLUMNS - place // COLUMNS
            ahead = columns * delta[0] + rows * delta[1]
            aside = abs(rows if delta[0] else columns)
            if ahead > 0 and (best is None or (ahead, aside) <= best[:2]):
                best = (ahead, aside, other)
        return best[2] if best else place

    paths = {start: []}
    queue = deque([start])
    while queue:
        place = queue.popleft()
        if place == target:
            return paths[place]
        for name, delta in moves.items():
            after = step(place, delta)
            if after not in paths:
                paths[after] = paths[place] + [name]
                queue.append(after)
    raise AssertionError(f"no way from {start} to {target}")


def main(binary, *options):
    whole = "--whole" in options
    folder = scratch_folder("flipwell-e2e-keys-")
    game = Game(binary, folder, diagnostics=True)
    keys = game.keys_at_once
    wait_for(game, shows(START_BUTTON), "the title is drawn")
    check(no_focus(game.shot()), "before any key the title shows no focus frame")
    keys("Tab")
    wait_for(game, button_focused(256), "Tab shows the focus on 始める")
    keys("Return")
    wait_for(game, shows(COUNTER), "Return starts the deal, and it ends")
    wait_for(game, card_focused(0), "after the deal the focus stands on the first card")

    _, pairs = dealt_pairs(game)
    if not whole:
        pairs = pairs[:8]
    lying = set(range(52))
    here = 0
    turns = 0
    for number, (a, b) in enumerate(pairs):
        # The frame is looked at in the first turns and the last; the
        # rest of the game goes at a player's pace.
        watched = number < 4 or number == len(pairs) - 1
        for card, key in ((a, "Return"), (b, "space")):
            keys(*arrow_path(lying, here, card))
            here = card
            if watched:
                wait_for(game, card_focused(card), f"the arrows take the focus to card {card}")
            keys(key)
            if card == a:
                wait_for(game, is_face_up(a), f"{key} turns card {a} over")
                time.sleep(0.1)  # the turn is open again two frames after the flip
        wait_for(game, lambda p: is_gone(a)(p) and is_gone(b)(p), f"the pair {a}, {b} leaves")
        lying -= {a, b}
        turns += 1
        if number == 3:
            # The quit box, opened and answered by keyboard alone.
            keys("Tab")
            wait_for(game, button_focused(32), "Tab takes the focus to やめる")
            keys("space")
            check(len(boxes_named("中断")) == 1, "Space on やめる opens the quit box")
            # The box has the keyboard; its Escape is Cancel, not the game's.
            run("xdotool", "key", "Escape")
            check(not boxes_named("中断", shown=False) and game.process.poll() is None,
                  "Escape answers the box: it closes, and the game goes on")
            settled(lambda: run("xdotool", "getwindowfocus").strip(), lambda w: w == game.window, 5)
            keys("shift+Tab")
        if lying:
            # Where the focus went when the pair left: the nearest card,
            # the later in reading order of two as near.
            here = min(lying, key=lambda p: ((p % 12 - here % 12) * 53) ** 2 + ((p // 12 - here // 12) * 78) ** 2
                       - p * 1e-6)
            if watched:
                wait_for(game, card_focused(here), f"the focus moves on to card {here}")

    if not whole:
        keys("Tab")
        wait_for(game, button_focused(32), "Tab takes the focus to やめる again")
        keys("space")
        check(boxes_named("中断"), "the quit box opens again")
        run("xdotool", "key", "Return")
        wait_for(game, lambda p: region_has_ink(p, 64, 16, 160, 48) and button_focused(256)(p),
                 "Return in the box abandons the game: the title, the focus on 始める")
        check(game.quit() == 0, "Escape ends the program with status 0")
        return

    wait_for(game, button_focused(256), "the result screen comes with the focus on 終わる")
    result = game.shot()
    check(region_has_ink(result, 196, 224, 260, 256), "the result shows the turn count")
    record = open(os.path.join(folder, "data", "flipwell.sav"), "rb").read()
    check(struct.unpack("<5i", record[4:])[0] == turns, f"the record file holds the result {turns}")
    keys("Return")
    wait_for(game, lambda p: region_has_ink(p, 64, 16, 160, 48) and button_focused(256)(p),
             "Return on 終わる brings the title back, the focus on 始める")
    check(game.quit() == 0, "Escape ends the program with status 0")


if __name__ == "__main__":
    run_script(main, window_manager=True)

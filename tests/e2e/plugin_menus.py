#!/usr/bin/env python3
"""The menus with a greedy plug-in, in a real window under a window manager.

Run inside an X server (with_xvfb.sh). Starts openbox, then the built game in a
fresh folder whose data/Marquee.dll asks for a menu item 0xFFFFFFFF pixels
wide. The bar must still show the four drop-down captions left of the
plug-in's item, each must open its own drop-down when clicked, the help
drop-down's version command must open the version box, and the game must end
normally on Escape.
  plugin_menus.py <flipwell binary> <plug-in library>
"""
import os
import shutil
import subprocess
import tempfile

from play_game import (Game, boxes_named, check, client_rectangle, run, run_script, scratch_folder, screen_area,
                       settled, windows_of)

# The fixture library paints its item in this colour.
PLUGIN_INK = (0x20, 0x40, 0xC0)
# Empty columns that part two captions; the gaps inside one are narrower.
CAPTION_GAP = 8


def plugin_item_shown(game):
    """Whether the plug-in's colour is anywhere along the middle of the bar."""
    left, top, width, height = client_rectangle(game.window)
    bar_height = height - width * 480 // 640
    pixel, _, _ = screen_area(left, top + bar_height // 2, width, 1)
    return any(pixel(x, 0) == PLUGIN_INK for x in range(width))


def bar_layout(game):
    """The menu bar's screen rectangle, the captions' column spans in it, and
    the plug-in item's span."""
    left, top, width, height = client_rectangle(game.window)
    # The game area keeps 4 : 3 below the bar.
    bar_height = height - width * 480 // 640
    pixel, _, _ = screen_area(left, top, width, bar_height)
    middle = bar_height // 2
    item = [x for x in range(width) if pixel(x, middle) == PLUGIN_INK]
    check(item, "the plug-in's item is shown in the menu bar")
    item_left, item_right = item[0], item[-1]
    # A column left of the item holds a caption when any of its pixels
    # differs from the bar's own background beside the item.
    background = [pixel(item_left - 1, y) for y in range(bar_height)]
    inked = [any(pixel(x, y) != background[y] for y in range(bar_height)) for x in range(item_left)]
    captions = []
    x = 0
    while x < item_left:
        if not inked[x]:
            x += 1
            continue
        start = x
        end = x
        while x < item_left and (inked[x] or any(inked[x:x + CAPTION_GAP])):
            if inked[x]:
                end = x
            x += 1
        captions.append((start, end))
    return (left, top, width, bar_height), captions, (item_left, item_right)


def main(binary, library):
    folder = scratch_folder("flipwell-e2e-plugin-")
    os.makedirs(os.path.join(folder, "data"))
    shutil.copy(library, os.path.join(folder, "data", "Marquee.dll"))
    with open(os.path.join(folder, "marquee_size.txt"), "w") as f:
        f.write("4294967295 19\n")

    game = Game(binary, folder)
    pid = game.process.pid
    # A loaded machine may paint the bar a moment after the window shows.
    settled(lambda: plugin_item_shown(game), bool)
    (bar_x, bar_y, bar_width, bar_height), captions, (item_left, item_right) = bar_layout(game)
    check(len(captions) == 4, f"four drop-down captions left of the plug-in's item (found {captions})")
    check(item_right >= bar_width - 8, "the item reaches the right end of the bar")
    check(item_left - captions[-1][1] < 24, "the item takes the room beside the last caption")

    (main_window,) = windows_of(pid, 1, "the game shows one window")
    for number, (left, right) in enumerate(captions):
        x = bar_x + (left + right) // 2
        y = bar_y + bar_height // 2
        run("xdotool", "mousemove", str(x), str(y), "click", "1")
        windows = windows_of(pid, 2, f"caption {number + 1} opens a drop-down")
        (popup,) = [w for w in windows if w != main_window]
        drop_x, drop_y, _, _ = client_rectangle(popup)
        check(abs(drop_x - (bar_x + left)) < 24 and drop_y >= bar_y + bar_height - 2,
              f"drop-down {number + 1} opens below its caption")
        if number < 3:
            run("xdotool", "key", "Escape")
            windows_of(pid, 1, f"Escape closes drop-down {number + 1}")

    # The last drop-down is the help menu; its first command is the version box.
    run("xdotool", "key", "Down", "Return")
    check(boxes_named("バージョン情報"), "the help menu's first command opens the version box")
    picture = os.path.join(tempfile.gettempdir(), "flipwell-e2e-version-box.png")
    subprocess.run(["import", "-window", "root", picture])
    print("# the version box under openbox:", picture)
    run("xdotool", "key", "Return")
    windows_of(pid, 1, "OK closes the version box")

    check(game.process.poll() is None, "the game still runs")
    check(game.quit() == 0, "Escape ends the game normally")


if __name__ == "__main__":
    run_script(main, window_manager=True)

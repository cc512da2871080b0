#!/usr/bin/env python3
"""A drop-down held open stops the game, in a real window under openbox.

Run inside an X server (with_xvfb.sh). Starts the deal, opens the SE menu with
Alt+S while the cards fly and holds it open for two seconds: the table outside
the drop-down does not change meanwhile and the deal has not ended. Escape
closes the menu, the deal goes on from where it stood and ends as usual, and
Escape then ends the game.
  menu_hold.py <flipwell binary>
"""
import subprocess
import time

from play_game import (QUIT_BUTTON, START, START_BUTTON, Game, check, client_rectangle, is_gone, parse_ppm, run,
                       run_script, scratch_folder, shows, visible_windows, wait_for, windows_of)

HOLD_SECONDS = 2.0


def table_outside(game, hole):
    """The game area's pixels, those under the rectangle hole (x, y, w, h in
    screen coordinates) left out."""
    x, y, w, h = game.client()
    ppm = subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8",
                          "ppm:-"], check=True, capture_output=True).stdout
    header, width, height, data = parse_ppm(ppm)
    hx, hy, hw, hh = hole
    kept = bytearray()
    for row in range(height):
        start = header + 3 * row * width
        line = data[start:start + 3 * width]
        sy = y + row
        if hy <= sy < hy + hh:
            left = max(0, hx - x)
            right = min(width, hx + hw - x)
            line = line[:3 * left] + line[3 * right:]
        kept += line
    return bytes(kept)


def deal_ended(pixel):
    # The last row's first and last cells hold cards; one card in flight
    # cannot cover both.
    return not is_gone(48)(pixel) and not is_gone(51)(pixel)


def main(binary):
    folder = scratch_folder("flipwell-e2e-menu-")
    game = Game(binary, folder)
    pid = game.process.pid
    wait_for(game, shows(START_BUTTON), "the title is drawn")
    (main_window,) = windows_of(pid, 1, "the game shows one window")
    game.click(*START)  # 始める
    # The quit button comes up at the left as the deal begins.
    wait_for(game, shows(QUIT_BUTTON), "the deal starts")
    check(not deal_ended(game.shot()), "the deal is under way")

    run("xdotool", "key", "--window", game.window, "alt+s")
    (popup,) = [w for w in windows_of(pid, 2, "Alt+S opens the SE drop-down") if w != main_window]
    hole = client_rectangle(popup)
    # Let the frame that was drawing when the menu opened reach the screen.
    time.sleep(0.1)
    before = table_outside(game, hole)
    time.sleep(HOLD_SECONDS)
    after = table_outside(game, hole)
    check(len(visible_windows(pid=pid)) == 2, "the drop-down is still open")
    check(before == after, f"no card moved while the menu was open for {HOLD_SECONDS} s")
    check(not deal_ended(game.shot()), "the deal has not ended while the menu was open")

    run("xdotool", "key", "Escape")
    windows_of(pid, 1, "Escape closes the drop-down")
    wait_for(game, lambda p: table_outside(game, hole) != after, "the deal goes on", timeout=2)
    wait_for(game, deal_ended, "the deal ends as usual", timeout=10)
    check(game.process.poll() is None, "the game still runs")
    # Opened by keyboard, the bar keeps the keyboard until a second Escape.
    run("xdotool", "key", "Escape")
    time.sleep(0.2)
    check(game.process.poll() is None, "the second Escape only leaves the menu bar")
    check(game.quit() == 0, "the next Escape ends the game")


if __name__ == "__main__":
    run_script(main, window_manager=True)

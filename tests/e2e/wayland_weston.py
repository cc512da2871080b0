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
import tempfile

from play_game import GREEN, Weston, check, end_with_script, green_box, run_script, settled

WIDTH, HEIGHT = 1280, 1024


def screenshot(weston):
    """What weston presents, taken by its screenshooter: the picture's file,
    kept as the last one for whoever reads a failure, or None."""
    shots = os.path.join(weston.folder, "shots")
    shutil.rmtree(shots, ignore_errors=True)
    os.mkdir(shots)
    subprocess.run(["weston-screenshooter"], cwd=shots, env=weston.env, stdin=subprocess.DEVNULL,
                   capture_output=True, timeout=10)
    names = os.listdir(shots)
    if not names:
        return None
    shot = os.path.join(weston.folder, "last-shot.png")
    shutil.copy(os.path.join(shots, names[0]), shot)
    size = subprocess.run(["identify", "-format", "%w %h", shot], capture_output=True, text=True).stdout
    if size.split() != [str(WIDTH), str(HEIGHT)]:
        raise AssertionError(f"the screenshot is {size}, not the output's size")
    return shot


def table_box(weston):
    """The bounding box (x, y, w, h) of the table green on the output, or None."""
    shot = screenshot(weston)
    return None if shot is None else green_box(shot, WIDTH, HEIGHT)


def has_ink(weston, box, lx0, ly0, lx1, ly1):
    """Whether a logical region of the game area in the last screenshot holds
    anything but table green."""
    x, y, w, h = box
    green = "#%02X%02X%02X" % GREEN
    crop = f"{(lx1 - lx0) * w // 640}x{(ly1 - ly0) * h // 480}+{x + lx0 * w // 640}+{y + ly0 * h // 480}"
    mean = subprocess.run(["convert", os.path.join(weston.folder, "last-shot.png"), "-crop", crop, "-fill", "black",
                           "+opaque", green, "-fill", "white", "-opaque", green, "-format", "%[fx:mean]", "info:"],
                          capture_output=True, text=True).stdout.strip()
    return float(mean) < 0.99


def run_game(weston, binary, folder, expected_size):
    game = end_with_script(subprocess.Popen([binary], cwd=folder, env=weston.client_environment(),
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                            stderr=open(os.path.join(folder, "stderr.txt"), "w")))
    box = settled(lambda: table_box(weston),
                  lambda b: game.poll() is not None or (b is not None and b[2:] == expected_size), 20)
    check(game.poll() is None, "the game runs under Wayland")
    check(box is not None, "weston presents the game's frames")
    x, y, w, h = box
    check((w, h) == expected_size, f"the game area is {w} x {h}, expected {expected_size[0]} x {expected_size[1]}")
    check(abs(w * 3 - h * 4) <= 4, "the game area is 4:3, to the pixel")
    # The frame drawn around it by Qt and the menu bar above it need room.
    check(x >= 1 and x + w <= WIDTH - 1 and y >= 40 and y + h <= HEIGHT - 1,
          f"the game area at {x}, {y} leaves its window room on the {WIDTH} x {HEIGHT} output")
    check(has_ink(weston, box, 256, 416, 384, 448), "the title screen shows the start button")
    check(not has_ink(weston, box, 400, 100, 600, 300), "the table beside the ranking is empty")
    game.send_signal(signal.SIGTERM)
    code = game.wait(timeout=10)
    check(code == -signal.SIGTERM, f"SIGTERM ends the game through its teardown, by that signal (status {code})")


def main(binary):
    # Kept when the test fails, for the last screenshot and weston's log.
    folder = tempfile.mkdtemp(prefix="flipwell-wayland-")
    # No panel: Wayland tells a client nothing of one, so a client's work
    # area is the whole output.
    with Weston(folder, "headless", size=(WIDTH, HEIGHT), panel=False, debug=True) as weston:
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
            print("last screenshot kept in", os.path.join(folder, "last-shot.png"))
            raise
    check(weston.process.returncode == 0, f"weston ends cleanly (status {weston.process.returncode})")
    shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    run_script(main)

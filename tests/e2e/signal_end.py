#!/usr/bin/env python3
"""A signal to end, with the version box open, ends the built program.

Run inside an X server (with_xvfb.sh). For each of SIGTERM (a session that
ends), SIGINT (Ctrl+C in the terminal) and SIGHUP (the terminal closed): the
game starts over a ranking already saved, the version box is opened, and the
signal is sent. The box must close, the game end through its teardown within
seconds (the stand-in plug-in, loaded for this, writes down its clean-up and
its unloading, the teardown's last steps), its exit status say it ended by that signal, and the saved ranking
be as it was.
"""
import os
import shutil
import signal

from play_game import Game, boxes_named, check, choose_from_menu, run_script, scratch_folder, settled, visible_windows

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def end_with_box_open(binary, library, number):
    name = signal.Signals(number).name
    folder = scratch_folder("flipwell-e2e-signal-")
    os.makedirs(os.path.join(folder, "data"))
    record = os.path.join(folder, "data", "flipwell.sav")
    shutil.copy(os.path.join(SOURCE, "tests", "data", "records", "ranking.sav"), record)
    shutil.copy(library, os.path.join(folder, "data", "Marquee.dll"))
    saved = open(record, "rb").read()

    game = Game(binary, folder)
    pid = game.process.pid
    choose_from_menu(game, "alt+h", "Return")
    check(boxes_named("バージョン情報", pid=pid) != [],
          f"{name}: the help menu's first command opens the version box")
    check(game.process.poll() is None, f"{name}: the game waits for the box")

    game.process.send_signal(number)
    code = settled(game.process.poll, lambda status: status is not None)
    check(code is not None, f"{name}: the game ends with the box open")
    check(code == -number, f"{name}: the exit status tells the signal (status {code})")
    game.stderr.close()
    game.wait_until_window_gone()
    check(visible_windows(name="^バージョン情報$", pid=pid) == [], f"{name}: the box is gone")
    check(open(record, "rb").read() == saved, f"{name}: the ranking already saved stays saved")
    check(sorted(os.listdir(os.path.join(folder, "data"))) in
          (["Marquee.dll", "flipwell.sav"], ["Marquee.dll", "flipwell.ini", "flipwell.sav"]),
          f"{name}: nothing else is left in the data folder")
    with open(os.path.join(folder, "marquee_calls.log")) as f:
        calls = [line.split()[0] for line in f.read().splitlines()]
    check(calls[-2:] == ["Cleanup", "Unload"], f"{name}: the teardown ran to its end ({calls})")
    stderr = game.stderr_text()
    check(stderr == "", f"{name}: nothing on standard error ({stderr!r})")


def main(binary, library):
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        end_with_box_open(binary, library, number)


if __name__ == "__main__":
    run_script(main)

#!/usr/bin/env python3
"""The built program's exit status after an error it reports.

Run inside an X server (with_xvfb.sh). Without any display the program cannot make
its window: the error goes to standard error and the program ends with status
1. With a display but a data folder that cannot be made (a file named `data`
lies in its place), start-up fails: the error box appears while the game's
window is still hidden, and once the box is closed the program ends with
status 1.
"""
import os
import subprocess
import sys
import time

from play_game import check, program_environment, scratch_folder, visible_windows


def without_display(binary):
    env = program_environment(diagnostics=False)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    folder = scratch_folder("flipwell-e2e-")
    result = subprocess.run([binary], cwd=folder, env=env, capture_output=True, timeout=30)
    stderr = result.stderr.decode("utf-8", errors="replace")
    check(result.returncode == 1, f"without a display the program ends with status 1 ({result.returncode})")
    check("ウィンドウの初期化に失敗しました" in stderr, "and says on standard error that the window failed")


def data_folder_cannot_be_made(binary):
    folder = scratch_folder("flipwell-e2e-")
    with open(os.path.join(folder, "data"), "w") as f:
        f.write("a file where the data folder belongs\n")
    stderr_path = os.path.join(folder, "stderr.txt")
    with open(stderr_path, "w") as stderr:
        process = subprocess.Popen([binary], cwd=folder, env=program_environment(diagnostics=False),
                                   stderr=stderr)
        try:
            box = []
            deadline = time.time() + 20
            while not box and time.time() < deadline and process.poll() is None:
                box = visible_windows(name="^エラー$")
                time.sleep(0.1)
            check(box != [], "the error box appears")
            check(visible_windows(name="^Flipwell$") == [], "the game's window is not shown")
            check(process.poll() is None, "the program waits for the box to be closed")
            # The key's release may reach a box already gone; xdotool's
            # complaint about that does not matter.
            subprocess.run(["xdotool", "key", "--window", box[0], "Return"], capture_output=True)
            code = process.wait(timeout=10)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    check(code == 1, f"after the box is closed the program ends with status 1 ({code})")
    check(not os.path.isdir(os.path.join(folder, "data")), "the file in the data folder's place is left alone")


def main():
    binary = os.path.abspath(sys.argv[1])
    without_display(binary)
    data_folder_cannot_be_made(binary)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The built program's exit status after an error it reports.

Run inside an X server (with_xvfb.sh). Without any display the program cannot make
its window: the error goes to standard error and the program ends with status
1. With a display but a data folder that cannot be made (a file named `data`
lies in its place), or without a sound output, start-up fails: the error box
appears while the game's window is still hidden, and once the box is closed
the program ends with status 1.
"""
import os
import subprocess

from play_game import (check, end_with_script, press_until_ended, program_environment, run_script, scratch_folder,
                       settled, visible_windows)


def without_display(binary):
    env = program_environment(diagnostics=False)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    folder = scratch_folder("flipwell-e2e-")
    result = subprocess.run([binary], cwd=folder, env=env, capture_output=True, timeout=30)
    stderr = result.stderr.decode("utf-8", errors="replace")
    check(result.returncode == 1, f"without a display the program ends with status 1 ({result.returncode})")
    check("ウィンドウの初期化に失敗しました" in stderr, "and says on standard error that the window failed")


def run_until_the_box_is_closed(binary, folder, env):
    """Starts the program, waits for its error box while the game's window
    stays hidden, closes the box and returns the exit status and what the
    program wrote to standard error."""
    stderr_path = os.path.join(folder, "stderr.txt")
    with open(stderr_path, "w") as stderr:
        process = end_with_script(subprocess.Popen([binary], cwd=folder, env=env, stderr=stderr))
    box = settled(lambda: visible_windows(name="^エラー$"), lambda shown: shown or process.poll() is not None, 20)
    check(box != [], f"the error box appears (the program: {process.poll() or 'running'})")
    check(visible_windows(name="^Flipwell$") == [], "the game's window is not shown")
    check(process.poll() is None, "the program waits for the box to be closed")
    code = press_until_ended(process, box[0], "Return")
    check(code is not None, "Return closes the box and the program ends")
    with open(stderr_path, encoding="utf-8", errors="replace") as caught:
        return code, caught.read()


def data_folder_cannot_be_made(binary):
    folder = scratch_folder("flipwell-e2e-")
    with open(os.path.join(folder, "data"), "w") as f:
        f.write("a file where the data folder belongs\n")
    code, _ = run_until_the_box_is_closed(binary, folder, program_environment(diagnostics=False))
    check(code == 1, f"after the box is closed the program ends with status 1 ({code})")
    check(not os.path.isdir(os.path.join(folder, "data")), "the file in the data folder's place is left alone")


NO_OUTPUT_LINE = "flipwell: no sound output was found; ALSOFT_DRIVERS=null plays the game silent\n"


def no_sound_output(binary):
    """OpenAL Soft's ALSA output on a device that does not exist, as on a
    machine without a sound server or card: the player reads one line and the
    box; with OpenAL's log level set, the libraries' own lines come too."""
    folder = scratch_folder("flipwell-e2e-")
    config = os.path.join(folder, "alsoft.conf")
    with open(config, "w") as f:
        f.write("[alsa]\ndevice = flipwell-e2e-no-such-pcm\n")
    env = program_environment(diagnostics=False)
    for name in [name for name in env if name.startswith("ALSOFT_")]:
        del env[name]
    env["ALSOFT_DRIVERS"] = "alsa"
    env["ALSOFT_CONF"] = config
    code, stderr = run_until_the_box_is_closed(binary, folder, env)
    check(code == 1, f"without a sound output the program ends with status 1 ({code})")
    check(stderr == NO_OUTPUT_LINE, f"and writes one line to standard error ({stderr!r})")

    env["ALSOFT_LOGLEVEL"] = "1"
    code, stderr = run_until_the_box_is_closed(binary, folder, env)
    check(code == 1, f"with the libraries' log asked for the program ends with status 1 ({code})")
    check("ALSA lib " in stderr and "AL lib: (EE)" in stderr,
          f"the libraries' own lines come through ({stderr!r})")
    check(stderr.endswith(NO_OUTPUT_LINE) and stderr.count(NO_OUTPUT_LINE) == 1,
          "followed by the program's one line")


def main(binary):
    without_display(binary)
    data_folder_cannot_be_made(binary)
    no_sound_output(binary)


if __name__ == "__main__":
    run_script(main)

#!/usr/bin/env python3
"""Starts the built program with displays that answer and displays that do not.

  display_test.py unreachable BINARY   no display server needed
  display_test.py x11 BINARY           inside an X server (with_xvfb.sh)
  display_test.py wayland BINARY       starts a headless Weston of its own;
                                       exit 77 (skipped) without Weston

A display that is named but does not answer must end the program in order:
its own error text on standard error, exit 1, and the player's files not
touched. A display that answers, alone or behind platforms that do not, must
let the game start.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

from play_game import Weston, press_until_ended, settled, visible_windows

WINDOW_ERROR = "エラー: ウィンドウの初期化に失敗しました"
DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM",
                     "QT_QPA_PLATFORM_PLUGIN_PATH", "XDG_SESSION_TYPE", "XDG_RUNTIME_DIR")


def free_x_display():
    """A display number with no X server behind it."""
    for number in range(99, 1000):
        if not (os.path.exists(f"/tmp/.X11-unix/X{number}") or os.path.exists(f"/tmp/.X{number}-lock")):
            return f":{number}"
    raise AssertionError("no free X display number")


def environment(runtime, **variables):
    env = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
    env["XDG_RUNTIME_DIR"] = runtime
    env["ALSOFT_DRIVERS"] = "null"
    for name, value in variables.items():
        if value is None:
            env.pop(name, None)
        else:
            env[name] = value
    return env


def unreachable(binary, runtime):
    """Each case names displays of which none answers."""
    no_x = free_x_display()
    missing_socket = os.path.join(runtime, "no-such-socket")
    cases = [
        ("nothing named", {}),
        ("X display without a server", {"DISPLAY": no_x}),
        ("X platform named, no DISPLAY", {"QT_QPA_PLATFORM": "xcb"}),
        ("Wayland socket that is not there", {"WAYLAND_DISPLAY": "flipwell-no-such-socket"}),
        ("Wayland socket by absolute path", {"WAYLAND_DISPLAY": missing_socket}),
        ("Wayland name without a runtime folder", {"WAYLAND_DISPLAY": "wayland-0", "XDG_RUNTIME_DIR": None}),
        ("Wayland session without a compositor", {"XDG_SESSION_TYPE": "wayland", "DISPLAY": no_x}),
        ("both named, neither answers", {"WAYLAND_DISPLAY": "flipwell-no-such-socket", "DISPLAY": no_x}),
        ("platform plug-in that does not exist", {"QT_QPA_PLATFORM": "flipwell-bogus"}),
        ("fallbacks of which none starts", {"QT_QPA_PLATFORM": "flipwell-bogus;wayland;xcb:x=1",
                                             "WAYLAND_DISPLAY": "flipwell-no-such-socket",
                                             "DISPLAY": no_x}),
        ("a list of empty names", {"QT_QPA_PLATFORM": ";:;"}),
    ]
    failures = []
    for name, variables in cases:
        with tempfile.TemporaryDirectory() as folder:
            try:
                result = subprocess.run([binary], cwd=folder, env=environment(runtime, **variables),
                                        stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
            except subprocess.TimeoutExpired:
                failures.append(f"{name}: still running after 60 s")
                continue
            stderr = result.stderr.decode("utf-8", "replace")
            problems = []
            if result.returncode != 1:
                problems.append(f"exit {result.returncode}, not 1")
            if WINDOW_ERROR not in stderr:
                problems.append("no window error on standard error")
            # A sanitizer's report ends a sanitized build with 1 as well.
            if re.search(r"ERROR: \w+Sanitizer", stderr):
                problems.append("a sanitizer report")
            if os.path.exists(os.path.join(folder, "data")):
                problems.append("the data folder was touched")
            if problems:
                failures.append(f"{name} {variables}: " + ", ".join(problems) + "\n" + stderr)
            else:
                print(f"ok: {name}")
    return failures


def started(binary, runtime, variables, see_window):
    """Starts the game, waits until it is up, ends it; returns a problem or None."""
    with tempfile.TemporaryDirectory() as folder:
        stderr_path = os.path.join(folder, "stderr.txt")
        with open(stderr_path, "w") as stderr:
            process = subprocess.Popen([binary], cwd=folder, env=environment(runtime, **variables),
                                       stdin=subprocess.DEVNULL, stderr=stderr)
        try:
            # Start-up loading writes the record file of a fresh folder; it runs
            # only once the window and the graphics device exist.
            record = os.path.join(folder, "data", "flipwell.sav")
            if not settled(lambda: os.path.exists(record) or process.poll() is not None, bool, 20):
                return "start-up loading never ran"
            if process.poll() is not None:
                return f"ended with {process.returncode}: " + open(stderr_path).read()
            if see_window is not None:
                return see_window(process)
            # Nothing to look at: the frame loop must keep running.
            time.sleep(1.0)
            if process.poll() is not None:
                return f"ended with {process.returncode}: " + open(stderr_path).read()
            return None
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()


def window_then_escape(process):
    """The window shows on the X display, and Escape quits with 0."""
    window = []

    def found():
        # By process: the window of the case before may not be gone yet.
        out = visible_windows(name="^Flipwell$", pid=process.pid)
        window[:] = out[:1]
        return bool(out)

    if not settled(found, bool, 20):
        return "no window on the X display"
    code = press_until_ended(process, window[0], "Escape", timeout=20)
    if code is None:
        return "Escape did not quit"
    return None if code == 0 else f"quit with {code}, not 0"


def reachable(binary, runtime, cases):
    failures = []
    for name, variables, see_window in cases:
        problem = started(binary, runtime, variables, see_window)
        if problem:
            failures.append(f"{name} {variables}: {problem}")
        else:
            print(f"ok: {name}")
    return failures


def x11(binary, runtime):
    display = os.environ.get("DISPLAY")
    if not display:
        raise AssertionError("run inside an X server (with_xvfb.sh)")
    return reachable(binary, runtime, [
        ("X display", {"DISPLAY": display}, window_then_escape),
        ("X behind a Wayland socket that is not there",
         {"DISPLAY": display, "WAYLAND_DISPLAY": "flipwell-no-such-socket"}, window_then_escape),
        ("X behind a platform that does not exist",
         {"DISPLAY": display, "QT_QPA_PLATFORM": "flipwell-bogus;xcb"}, window_then_escape),
        ("offscreen, no display at all", {"QT_QPA_PLATFORM": "offscreen"}, None),
    ])


def wayland(binary, runtime):
    if shutil.which("weston") is None:
        print("weston is not installed: skipped")
        sys.exit(77)
    with Weston(runtime, "headless") as weston:
        no_x = free_x_display()
        return reachable(binary, weston.runtime, [
            ("Wayland by socket name", {"WAYLAND_DISPLAY": weston.socket}, None),
            ("Wayland by absolute path", {"WAYLAND_DISPLAY": os.path.join(weston.runtime, weston.socket)}, None),
            ("Wayland named, X without a server behind it",
             {"QT_QPA_PLATFORM": "wayland;xcb", "WAYLAND_DISPLAY": weston.socket, "DISPLAY": no_x}, None),
        ])


def main():
    mode, binary = sys.argv[1], os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as runtime:
        os.chmod(runtime, 0o700)
        failures = {"unreachable": unreachable, "x11": x11, "wayland": wayland}[mode](binary, runtime)
    for failure in failures:
        print("FAIL: " + failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

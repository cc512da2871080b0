#!/usr/bin/env python3
"""A full screen that the window manager chooses, as a player's key binding does.

Run inside an X server (with_xvfb.sh) without a window manager: starts
openbox, then the built game in a fresh folder, and asks for the window's
full-screen state (the EWMH request a pager or a key binding sends). The game area must then be
4:3, centred on the screen and as large as fits below the menu bar, and a
click on a card in the last column must turn that card.
"""
import ctypes
import ctypes.util

from play_game import (Game, check, green_box, run, run_script, scratch_folder, screen_picture, steady,
                       turn_card_in_last_column)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]


def ask_full_screen(window):
    """Sends the root window the EWMH request to add _NET_WM_STATE_FULLSCREEN
    to the window, as a pager or a key binding does."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(ClientMessage)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    check(display, "the X server answers")
    event = ClientMessage()
    event.type = 33  # ClientMessage
    event.send_event = 1
    event.window = int(window)
    event.message_type = x11.XInternAtom(display, b"_NET_WM_STATE", 0)
    event.format = 32
    event.data[0] = 1  # _NET_WM_STATE_ADD
    event.data[1] = x11.XInternAtom(display, b"_NET_WM_STATE_FULLSCREEN", 0)
    event.data[3] = 1  # from an application
    mask = (1 << 19) | (1 << 20)  # SubstructureNotify, SubstructureRedirect
    x11.XSendEvent(display, x11.XDefaultRootWindow(display), 0, mask, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


class FullScreenGame(Game):
    """The game whose game area is where the screen shows it."""
    box = None

    def client(self):
        return self.box if self.box is not None else super().client()


def main(binary):
    screen = tuple(int(v) for v in run("xdotool", "getdisplaygeometry").split())
    folder = scratch_folder("flipwell-full-screen-")
    game = FullScreenGame(binary, folder)
    ask_full_screen(game.window)
    box = steady(lambda: green_box(screen_picture(), *screen), lambda b: b[2] > 640,
                 "the full screen shows the game larger")
    x, y, w, h = box
    check(abs(w * 3 - h * 4) <= 4, f"the game area {w} x {h} is 4:3")
    check(abs(x + w / 2 - screen[0] / 2) <= 1, f"the game area at x {x} is centred across the screen")
    check(w == screen[0] or y + h >= screen[1] - 1, "the game area is as large as fits")
    check(y > 20, "the menu bar stays above the game area")
    game.box = box
    turn_card_in_last_column(game, 23)
    check(game.quit() == 0, "the game ends with status 0")


if __name__ == "__main__":
    run_script(main, window_manager=True)

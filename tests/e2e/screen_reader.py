#!/usr/bin/env python3
"""A whole game by keyboard, read from the accessibility bus as a screen
reader reads it.

Run under dbus-run-session inside an X server (with_xvfb.sh): the session bus
starts the accessibility bus and its registry when they are first asked for.
The test says a screen reader runs (the bus's ScreenReaderEnabled, as Orca
sets it), starts openbox and the game with Qt's accessibility on and its
diagnostic lines on, and listens to the bus for focus and name changes while
it plays by keyboard alone. At the title 始める and the ranking's five rows
are read; after the deal the focus is on the first card, named by its place.
Each card the keyboard turns, the focused one, is renamed to the face that
the deal's lines say lies there; a miss turns both back to their places, a
pair is announced and its cards leave the tree; at the end the result text is
the number of turns played.
"""
import os
import sys
import time

try:
    import pyatspi
    from gi.repository import GLib
except ImportError:
    # The bindings are the system's; another interpreter may stand first in PATH.
    if os.path.exists("/usr/bin/python3") and sys.executable != "/usr/bin/python3":
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)
    print("python3-pyatspi is not installed: skipped")
    sys.exit(77)

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from keyboard_play import arrow_path  # noqa: E402
from play_game import Game, check, dealt_pairs, run, run_script, scratch_folder  # noqa: E402

SUITS = {"H": "ハート", "S": "スペード", "D": "ダイヤ", "C": "クラブ"}
COURTS = {1: "エース", 11: "ジャック", 12: "クイーン", 13: "キング"}


def face(line):
    """The name of the card a deal line tells of: its number is the rank plus one."""
    suit, number = line
    rank = int(number) - 1
    return f"{SUITS[suit]}の{COURTS.get(rank, str(rank))}"


def place_name(place):
    return f"{place % 12 + 1}列目 {place // 12 + 1}段目"


class Listener:
    """The bus's events of the game, in arrival order: (kind, name, focused)."""

    def __init__(self):
        self.events = []
        for kind in ("object:state-changed:focused", "object:property-change:accessible-name"):
            pyatspi.Registry.registerEventListener(self.take, kind)

    def take(self, event):
        try:
            if event.host_application is None or event.host_application.name != "flipwell":
                return
            if event.type == "object:state-changed:focused" and event.detail1 != 1:
                return
            focused = event.source.getState().contains(pyatspi.STATE_FOCUSED)
            self.events.append((str(event.type), event.source.name, focused))
        except Exception:  # an object already gone from the tree
            pass

    def pump(self, seconds):
        end = time.time() + seconds
        context = GLib.MainContext.default()
        while time.time() < end:
            while context.iteration(False):
                pass
            time.sleep(0.01)

    def wait(self, accept, what, timeout=10.0):
        """Pumps until an event since the last wait is accepted; returns it."""
        end = time.time() + timeout
        seen = 0
        while time.time() < end:
            self.pump(0.02)
            for event in self.events[seen:]:
                if accept(event):
                    del self.events[:self.events.index(event) + 1]
                    return event
            seen = len(self.events)
        raise AssertionError(f"FAIL: {what}; events: {self.events[-8:]}")


def is_focus(name):
    return lambda e: e[0] == "object:state-changed:focused" and e[1] == name


def renamed(name, focused=None):
    return lambda e: (e[0] == "object:property-change:accessible-name" and e[1] == name and
                      (focused is None or e[2] == focused))


def find_view():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "flipwell":
            view = pyatspi.findDescendant(app, lambda o: o.name == "ゲーム" and o.getRoleName() == "filler")
            if view is not None:
                return view
    return None


def children(view):
    return [(c.getRoleName(), c.name, c.description) for c in view]


def main(binary):
    run("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
        "org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status",
        "string:ScreenReaderEnabled", "variant:boolean:true")
    os.environ["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
    listener = Listener()
    folder = scratch_folder("flipwell-e2e-reader-")
    game = Game(binary, folder, diagnostics=True)

    def keys(*names):
        game.keys_at_once(*names, delay=40)

    view = None
    end = time.time() + 10
    while view is None and time.time() < end:
        listener.pump(0.1)
        view = find_view()
    check(view is not None, "the game view is on the bus")
    title = children(view)
    check(("push button", "始める", "") in title, "the title shows 始める as a push button")
    ranking = [c for c in view if c.getRoleName() == "list"]
    check(len(ranking) == 1 and [r.name for r in ranking[0]] == [f"{n}位 記録なし" for n in range(1, 6)],
          "the ranking is a list of five empty rows")

    listener.pump(0.3)
    listener.events.clear()
    keys("Tab")
    listener.wait(is_focus("始める"), "Tab shows the focus where it stands: the focus event names 始める")
    keys("Return")
    listener.wait(is_focus(place_name(0)), "after the deal the focus is on the first card, by its place",
                  timeout=15)
    lines, pairs = dealt_pairs(game)
    cards = [c for c in view if c.getRoleName() == "push button" and "段目" in c.name]
    check([c.name for c in cards] == [place_name(n) for n in range(52)],
          "the bus shows 52 face-down cards named by their places")

    faces = [face(line) for line in lines]
    here = 0
    turns = 0

    def turn_over(card, key):
        nonlocal here
        path = arrow_path(lying, here, card)
        keys(*path)
        if path:
            listener.wait(is_focus(place_name(card)), f"the arrows move the focus to card {card}")
        here = card
        keys(key)
        listener.wait(renamed(faces[card], focused=True),
                      f"{key} turns the focused card {card}, renamed {faces[card]}")

    # A miss first: both cards turn over, and back to their places.
    lying = set(range(52))
    miss = next(p for p in range(1, 52) if lines[p][1] != lines[0][1])
    turn_over(0, "Return")
    listener.pump(0.15)  # the turn is open again two frames after the flip
    turn_over(miss, "space")
    listener.wait(renamed(place_name(0)), "the missed card 0 turns back to its place's name")
    listener.wait(renamed(place_name(miss)), f"the missed card {miss} turns back too")
    turns += 1
    listener.pump(0.15)

    def distance(p, q):
        return abs(p % 12 - q % 12) + abs(p // 12 - q // 12)

    while pairs:
        # The nearest pair next, from its nearer card: fewer keys, a shorter test.
        a, b = min(pairs, key=lambda pair: min(distance(here, pair[0]), distance(here, pair[1])))
        pairs.remove((a, b))
        if distance(here, b) < distance(here, a):
            a, b = b, a
        turn_over(a, "Return")
        listener.pump(0.1)  # the turn is open again two frames after the flip
        turn_over(b, "space")
        turns += 1
        lying -= {a, b}
        if lying:
            # The focus goes on to the nearest card, in the frame the
            # pair leaves; its event names it, before the announcement.
            event = listener.wait(lambda e: e[0] == "object:state-changed:focused" and "段目" in e[1],
                                  "the focus moves on to a card")
            column, row = event[1].replace("列目", " ").replace("段目", "").split()
            here = int(column) - 1 + 12 * (int(row) - 1)
            check(here in lying, f"the focus went to a card still lying ({event[1]})")
        first, second = sorted((a, b))  # said in the order they lay
        listener.wait(renamed(f"ペア {faces[first]} と {faces[second]}"), f"the pair {a}, {b} is announced")
        listener.pump(0.05)

    listener.wait(renamed(f"ゲーム終了 {turns} ターン"), "the game's end is announced with the turns",
                  timeout=10)
    results = [c for c in view if c.description == "結果"]
    check(len(results) == 1 and results[0].name == f"{turns} ターン",
          f"the result text is the {turns} turns played")
    check(not [c for c in view if "段目" in c.name or c.name in faces], "no card is left on the bus")
    check(game.quit() == 0, "Escape ends the program with status 0")


if __name__ == "__main__":
    run_script(main, window_manager=True)

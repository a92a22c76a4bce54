#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The game's window as a screen reader reads it over AT-SPI (run by
accessible_window_test.sh on a session bus of its own, under Xvfb): the
accessible tree of the title, the player setup panel and a race against a
table of names and roles, and the log's text insertion heard on a landing.
   accessible_window_test.py GAME DATA_DIR"""
import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import Atspi, GLib

game, data = sys.argv[1], sys.argv[2]
failures = []


def fail(what):
    print("FAIL:", what, file=sys.stderr)
    failures.append(what)


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def poll(seconds, found):
    """Runs the events until found() gives something; None at the deadline."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        got = found()
        if got:
            return got
        time.sleep(0.05)
    return None


def nodes(root, showing=True):
    """Every accessible under root (that is showing), with root. A closed
    menu's items are not showing, and are there all the same."""
    out, todo = [], [root]
    while todo:
        n = todo.pop()
        try:
            if showing and n is not root and not n.getState().contains(pyatspi.STATE_SHOWING):
                continue
            out.append(n)
            todo.extend(c for c in n if c is not None)
        except Exception:  # a node that went while being read
            continue
    return out


def find(root, role, name):
    for n in nodes(root, showing=role != "menu item"):
        try:
            if n.getRoleName() == role and n.name == name:
                return n
        except Exception:
            pass
    return None


def check_tree(root, where, table):
    """Each (role, name, description or None) of the table is in the tree."""
    shown = {(n.getRoleName(), n.name, n.description) for n in nodes(root)}
    shown |= {(n.getRoleName(), n.name, n.description) for n in nodes(root, showing=False)
              if n.getRoleName() == "menu item"}
    for role, name, description in table:
        if not any(r == role and nm == name and (description is None or d == description)
                   for r, nm, d in shown):
            fail(f"{where}: no {role} named {name!r}" +
                 (f" described {description!r}" if description else ""))
    print(f"{where}: {len(table)} expected names and roles found among {len(shown)} nodes")


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "activate", "Activate", "showMenu"):
            return action.doAction(i)
    return action.doAction(0)


# What a screen reader finds, place by place: (role, name, description or
# None for any). A label's own text is its name, and is listed only where it
# says something the player needs.
TITLE = [
    ("menu item", "ファイル", None),
    ("menu item", "ゲームスタート", None),
    ("menu item", "プレイヤー登録", None),
    ("menu item", "バージョン情報", None),
    ("filler", "タイトル", "Return か Space でゲームスタート\u3000F1 でキーの一覧"),
]
SETUP = [
    ("frame", "プレイヤー登録", None),
    ("panel", "プレイヤー１", None),
    ("panel", "プレイヤー２", None),
    ("radio button", "コンピューター", None),
    ("radio button", "サポル", None),
    ("radio button", "キランデ", None),
    ("push button", "名前の変更", None),
    ("push button", "OK", None),
]
RACE = [
    ("frame", "プレイヤー１の状態", None),
    ("frame", "プレイヤー２の状態", None),
    ("label", "サポル", "プレイヤー１の名前"),
    ("label", "キランデ", "プレイヤー２の名前"),
    ("label", "体力 78", None),
    ("label", "体力 80", None),
    ("label", "残りの距離 100", None),
    ("filler", "プレイヤー１の顔", None),
    ("filler", "盤：サポルの番", "サポルは2マス目、キランデは2マス目"),
    ("text", "ログ", None),
    ("frame", "スロット", None),
    ("filler", "リール", None),
    ("push button", "Start", "リールを回す・止める"),
]

inserted = []
listener = Atspi.EventListener.new(lambda e: inserted.append((e.source.get_name(), e.any_data)))
listener.register("object:text-changed:insert")
renamed = []
names = Atspi.EventListener.new(lambda e: renamed.append(e.source.get_name()))
names.register("object:property-change:accessible-name")

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
process = subprocess.Popen([game, "--fresh"], cwd=data, env=env)
try:
    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for a in desktop:
            if a is not None and a.name == "marupeko":
                return a
        return None
    app = poll(60, application)
    if not app:
        sys.exit("FAIL: the game never showed on the accessibility bus")
    # The title, once the data are loaded: the menus and the title picture.
    if not poll(60, lambda: find(app, "menu item", "ゲームスタート")):
        fail("no menu item ゲームスタート")
    check_tree(app, "title", TITLE)

    # The player setup panel from its menu item.
    press(find(app, "menu item", "プレイヤー登録"))
    if not poll(20, lambda: find(app, "push button", "名前の変更")):
        fail("the player setup panel did not open")
    check_tree(app, "player setup", SETUP)
    press(find(find(app, "frame", "プレイヤー登録"), "push button", "OK"))
    # The menus come back once the panel has closed.
    if not poll(20, lambda: not find(app, "frame", "プレイヤー登録") and
                find(app, "menu item", "ゲームスタート").getState().contains(
                    pyatspi.STATE_ENABLED)):
        fail("the player setup panel did not close")

    # A race: started from the menu, the reel spun and stopped through the
    # slot's button, and the landing heard as text inserted into the log.
    press(find(app, "menu item", "ゲームスタート"))
    button = poll(30, lambda: find(app, "push button", "Start"))
    if not button:
        fail("no slot button after the opening: " +
             repr([(n.getRoleName(), n.name) for n in nodes(app) if n.name][:40]))
    else:
        check_tree(app, "race", RACE)
        inserted.clear()
        press(button)
        time.sleep(0.5)
        press(button)
        heard = poll(30, lambda: [t for n, t in inserted if n == "ログ"])
        board = poll(60, lambda: find(app, "filler", "盤：キランデの番"))
        if not board:
            fail("the board view's name never said it is player 2's turn")
        print("heard in the log:", [t for n, t in inserted if n == "ログ"])
        if not any(n == "ログ" for n, t in inserted):
            fail("no text inserted into the log after the reel stopped")
        if not any(n and n.startswith("体力 ") for n in renamed):
            fail("no status value was renamed: " + repr(renamed[:10]))
finally:
    process.terminate()
    process.wait(10)
sys.exit(1 if failures else 0)

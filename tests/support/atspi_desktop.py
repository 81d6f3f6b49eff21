# What the real-desktop drivers share: the program's application on the accessibility bus
# (AT-SPI), waiting for its windows and controls, reading them, keys, clicks and text through
# xdotool, and screenshots. A driver calls setup() first.

import os
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

_tag = "desktop"
_timeout = 15.0
_key_delay = 80
_type_delay = 40
_key_pause = 0.4
_events = False
_on_fail = None
_shots = None


def setup(tag, timeout=15.0, key_delay=80, key_pause=0.4, type_delay=40, events=False, on_fail=None, shots=None):
    """tag prefixes every line said; with events, pauses let the bus deliver the events a
    listener registered for; on_fail prints what the program showed when a check failed; shots
    is the folder for the screenshots."""
    global _tag, _timeout, _key_delay, _key_pause, _type_delay, _events, _on_fail, _shots
    _tag, _timeout, _key_delay, _key_pause, _type_delay = tag, timeout, key_delay, key_pause, type_delay
    _events, _on_fail, _shots = events, on_fail, shots


def say(message):
    print(f"{_tag}: {message}", flush=True)


def fail(message):
    print(f"{_tag}: FAIL: {message}", file=sys.stderr)
    try:  # what the program showed at that moment
        if _on_fail:
            _on_fail()
    except Exception:
        pass
    sys.exit(1)


def pump(seconds=0.0):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.02)


def pause(seconds):
    if _events:
        pump(seconds)
    else:
        time.sleep(seconds)


def wait(what, probe, timeout=None):
    end = time.monotonic() + (timeout or _timeout)
    while time.monotonic() < end:
        if _events:
            pump()
        try:
            found = probe()
        except Exception:  # the tree changes under our feet while windows come and go
            found = None
        if found:
            return found
        pause(0.1)
    fail(f"timed out waiting for {what}")


def app():
    for a in pyatspi.Registry.getDesktop(0):
        if a is not None and a.name == "Merkwerk":
            return a
    return None


def showing(acc):
    return acc.getState().contains(pyatspi.STATE_SHOWING)


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def windows():
    a = app()
    return [a.getChildAtIndex(i) for i in range(a.childCount)] if a else []


def find(root, role=None, name=None, test=None):
    """The first shown object below root (root too) of this role, name and test."""
    for acc in walk(root):
        if role and acc.getRoleName() != role:
            continue
        if name is not None and acc.name != name:
            continue
        if test and not test(acc):
            continue
        if showing(acc):
            return acc
    return None


def window(title):
    """The program's shown top-level window of this title (a prefix ending in '*' matches)."""
    def probe():
        for w in windows():
            if w is None or not showing(w):
                continue
            if w.name == title or (title.endswith("*") and w.name.startswith(title[:-1])):
                return w
        return None
    return wait(f"window {title!r}", probe)


def control(win, role, name):
    return wait(f"{role} {name!r} in {win.name!r}", lambda: find(win, role, name))


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def dump_shown(roles):
    """Prints every shown object of these roles, a text with its first characters."""
    for acc in walk(app()):
        if showing(acc) and acc.getRoleName() in roles:
            extra = text_of(acc)[:80] if acc.getRoleName() == "text" else ""
            print(f"  {acc.getRoleName()} {acc.name!r} {acc.description!r} {extra!r}", file=sys.stderr)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def key(*keys):
    xdo("key", "--delay", str(_key_delay), *keys)
    pause(_key_pause)


def type_text(text):
    xdo("type", "--delay", str(_type_delay), text)
    pause(0.2)


def click(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdo("mousemove", "--sync", str(ext.x + ext.width // 2), str(ext.y + ext.height // 2))
    xdo("click", "1")
    pause(0.3)


def window_id(title):
    """The X window whose title matches the pattern, or None."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def x_window(title):
    return wait(f"X window {title!r}", lambda: window_id(title))


def shot_window(name, title):
    """A screenshot of one window with the frame the window manager drew around it."""
    wid = x_window(title)
    path = os.path.join(_shots, name)
    subprocess.run(["import", "-window", wid, "-frame", path], check=True)
    say(f"screenshot {path}")


def xprop(title, prop):
    return subprocess.run(["xprop", "-id", x_window(title), prop], capture_output=True, text=True).stdout


def width_of(title):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", x_window(title)],
                         capture_output=True, text=True).stdout
    return int(dict(line.split("=", 1) for line in out.split())["WIDTH"])


def screen_width():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout
    return int(out.split()[0])


def to_trainer(main, title):
    """From the main window to the trainer of this title, every lesson of the file chosen."""
    click(control(main, "push button", "Lektionen abfragen"))
    selection = window("Lektionen auswählen...")
    click(control(selection, "push button", "Alle Lektionen übernehmen"))  # ">>"
    click(control(selection, "push button", "OK"))
    wait("the selection to close", lambda: not showing(selection))
    return window(title)


def quit_program(program, after=""):
    """"&Datei" > "&Beenden" in the window shown, back in the main window the same: the
    program ends."""
    key("alt+d")
    key("b")
    window("Merkwerk")
    key("alt+d")
    key("b")
    ended(program, after)


def ended(program, after=""):
    """Checks that the program, told to end, ends within 20 s with status 0."""
    try:
        code = program.wait(timeout=20)
    except subprocess.TimeoutExpired:
        program.kill()
        fail("the program still runs 20 s after Beenden")
    if code != 0:
        fail(f"exit status {code}{after}")

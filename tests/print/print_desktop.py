#!/usr/bin/python3
# The print items on a real desktop, driven by xdotool and read through AT-SPI: a quiz
# lesson chosen, "D&rucken" > "&Liste..." by keyboard, the preview (German, with its
# "Testbogen" box, its print and PDF buttons and page number) seen and closed with Esc;
# "Drucker-&Einrichtung..." opened and cancelled.
# Usage: print_desktop.py MERKWERK LESSON_FILE SHOT_DIR

import os
import subprocess
import sys
import time

import pyatspi

exe, lesson_file, shots = sys.argv[1], sys.argv[2], sys.argv[3]


def fail(message):
    print(f"print_desktop: FAIL: {message}", file=sys.stderr)
    try:
        for acc in walk(app()):
            if showing(acc) and acc.getRoleName() in ("frame", "dialog", "push button", "check box", "menu item"):
                print(f"  {acc.getRoleName()} {acc.name!r}", file=sys.stderr)
    except Exception:
        pass
    sys.exit(1)


def say(message):
    print(f"print_desktop: {message}", flush=True)


def wait(what, probe, timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes while windows come and go
            found = None
        if found:
            return found
        time.sleep(0.1)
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


def find(root, role=None, name=None):
    for acc in walk(root):
        if role and acc.getRoleName() != role:
            continue
        if name is not None and acc.name != name:
            continue
        if showing(acc):
            return acc
    return None


def windows():
    a = app()
    return [a.getChildAtIndex(i) for i in range(a.childCount)] if a else []


def window(title):
    def probe():
        for w in windows():
            if w is not None and showing(w) and (w.name == title or (title.endswith("*") and w.name.startswith(title[:-1]))):
                return w
        return None
    return wait(f"window '{title}'", probe)


def control(win, role, name):
    return wait(f"{role} '{name}' in '{win.name}'", lambda: find(win, role, name))


def click(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", "--sync", str(ext.x + ext.width // 2), str(ext.y + ext.height // 2)], check=True)
    subprocess.run(["xdotool", "click", "1"], check=True)
    time.sleep(0.3)


def key(*keys):
    subprocess.run(["xdotool", "key", "--delay", "80", *keys], check=True)
    time.sleep(0.4)


def shot_window(name, title):
    wid = wait(f"X window '{title}'", lambda: (subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                                                                capture_output=True, text=True).stdout.split() or [None])[0])
    path = os.path.join(shots, name)
    subprocess.run(["import", "-window", wid, "-frame", path], check=True)
    say(f"screenshot {path}")


program = subprocess.Popen([exe, lesson_file])
main = window("Merkwerk")
click(control(main, "push button", "Lektionen abfragen"))
selection = window("Lektionen auswählen...")
click(control(selection, "push button", "Alle Lektionen übernehmen"))  # ">>"
click(control(selection, "push button", "OK"))
wait("the selection to close", lambda: not showing(selection))
trainer = window("Merkwerk - Tiere, Farben")
say(f"trainer titled '{trainer.name}'")

# The menu by keyboard: "&Datei", "D&rucken", "&Liste...".
key("alt+d")
item = control(app(), "menu item", "Drucken")
if not item.getState().contains(pyatspi.STATE_ENABLED):
    fail("Drucken is disabled with a quiz lesson ready")
key("r")
control(app(), "menu item", "Liste...")
key("l")
preview = window("Druckvorschau - Liste")
say(f"preview '{preview.name}' shown")
box = control(preview, "check box", "Testbogen")
# Print and PDF at the tool bar's start, the page number with its count.
control(preview, "push button", "Drucken")
control(preview, "push button", "Als PDF speichern")
control(preview, "spin button", "Seite")
shot_window("print-preview.png", "^Druckvorschau - Liste$")
click(box)
wait("the test-sheet box checked", lambda: box.getState().contains(pyatspi.STATE_CHECKED))
key("Escape")
wait("the preview to close", lambda: not any(w is not None and showing(w) and w.name == "Druckvorschau - Liste" for w in windows()))
say("preview closed with Esc")

# "Drucker-&Einrichtung..." opens Qt's page setup; Esc cancels it.
key("alt+d")
key("e")
setup = wait("the page setup dialog", lambda: next((w for w in windows() if w is not None and showing(w)
                                                     and w.name not in ("Merkwerk - Tiere, Farben",)), None))
say(f"page setup '{setup.name}' shown")
shot_window("page-setup.png", f"^{setup.name}$")
key("Escape")
wait("the page setup to close", lambda: not showing(setup))

# Back to the main window and out.
key("alt+d")
key("b")
main = window("Merkwerk")
key("alt+d")
key("b")
try:
    code = program.wait(timeout=20)
except subprocess.TimeoutExpired:
    program.kill()
    fail("the program did not end after Beenden")
if code != 0:
    fail(f"exit status {code}")
say("the program ended with status 0")

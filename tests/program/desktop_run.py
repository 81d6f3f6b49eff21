#!/usr/bin/python3
# A user's afternoon with the real program on a real desktop: driven by xdotool with mouse
# and keyboard, read through the accessibility tree (AT-SPI), screenshots along the way.
# Run by desktop_run.sh, which provides the X server, the window manager and the buses.
# Usage: desktop_run.py MERKWERK LESSON_FILE SHOT_DIR

import os
import subprocess
import sys
import time

import pyatspi

exe, lesson_file, shots = sys.argv[1], sys.argv[2], sys.argv[3]


def fail(message):
    print(f"desktop_run: FAIL: {message}", file=sys.stderr)
    try:  # what the program showed at that moment
        for acc in walk(app()):
            if showing(acc) and acc.getRoleName() in ("frame", "dialog", "push button", "text", "label", "alert"):
                extra = text_of(acc)[:80] if acc.getRoleName() == "text" else ""
                print(f"  {acc.getRoleName()} {acc.name!r} {acc.description!r} {extra!r}", file=sys.stderr)
    except Exception:
        pass
    sys.exit(1)


def say(message):
    print(f"desktop_run: {message}", flush=True)


def xdo(*args):
    subprocess.run(["xdotool", *args], check=True)


def wait(what, probe, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            found = probe()
        except Exception:  # the tree changes under our feet while windows come and go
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


def find(root, role=None, name=None, test=None):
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
        a = app()
        if not a:
            return None
        for i in range(a.childCount):
            w = a.getChildAtIndex(i)
            if w is None or not showing(w):
                continue
            if w.name == title or (title.endswith("*") and w.name.startswith(title[:-1])):
                return w
        return None
    return wait(f"window '{title}'", probe)


def control(win, role, name):
    return wait(f"{role} '{name}' in '{win.name}'", lambda: find(win, role, name))


def centre(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return ext.x + ext.width // 2, ext.y + ext.height // 2


def click(acc, double=False):
    x, y = centre(acc)
    xdo("mousemove", "--sync", str(x), str(y))
    xdo("click", "--repeat", "2" if double else "1", "--delay", "80", "1")
    time.sleep(0.3)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def type_text(text):
    xdo("type", "--delay", "40", text)
    time.sleep(0.2)


def key(*keys):
    xdo("key", "--delay", "80", *keys)
    time.sleep(0.4)


def shot(name):
    path = os.path.join(shots, name)
    subprocess.run(["import", "-window", "root", path], check=True)
    say(f"screenshot {path}")


def window_id(title):
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                         capture_output=True, text=True).stdout.split()
    return out[0] if out else None


def shot_window(name, title):
    """A screenshot of one window with the frame the window manager drew around it."""
    wid = wait(f"X window '{title}'", lambda: window_id(title))
    path = os.path.join(shots, name)
    subprocess.run(["import", "-window", wid, "-frame", path], check=True)
    say(f"screenshot {path}")


def xprop(title, prop):
    wid = wait(f"X window '{title}'", lambda: window_id(title))
    return subprocess.run(["xprop", "-id", wid, prop], capture_output=True, text=True).stdout


def width_of(title):
    wid = wait(f"X window '{title}'", lambda: window_id(title))
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
    return int(dict(line.split("=", 1) for line in out.split())["WIDTH"])


def light(win):
    """The traffic light's colour, which the light gives as its accessible description."""
    lamp = wait("the light", lambda: find(win, test=lambda a: a.description.startswith("#")))
    return lamp.description


def panels(win):
    """The texts of the status bar's panels, each read as the text of its named panel."""
    bar = wait("the status bar", lambda: find(win, "status bar"))
    return [text_of(c) for c in walk(bar) if c is not bar and c.name in ("Zeit", "Ergebnis", "Verbleibend")]


program = subprocess.Popen([exe, lesson_file])
main = window("Merkwerk")
say("main window shown")
shot_window("main-window.png", "^Merkwerk$")

# To the trainer: with a lesson file as the argument, the lesson selection opens at once.
click(control(main, "push button", "Lektionen abfragen"))
selection = window("Lektionen auswählen...")
trainer = window("Merkwerk - *")
if showing(main):
    fail("the main window is still shown beside the trainer")
label = control(selection, "label", "Lektionen in Datei " + os.path.basename(lesson_file) + ":")
click(control(selection, "push button", "Alle Lektionen übernehmen"))  # ">>"
shot_window("lesson-selection.png", "^Lektionen auswählen...$")
# A dialog frame: neither resized nor maximised (openbox still draws a minimise box).
actions = xprop("^Lektionen auswählen...$", "_NET_WM_ALLOWED_ACTIONS")
if "MAXIMIZE" in actions or "RESIZE" in actions:
    fail(f"the lesson selection can be resized or maximised: {actions.strip()}")
click(control(selection, "push button", "OK"))
wait("the selection to close", lambda: not showing(selection))
trainer = window("Merkwerk - Tiere, Farben")
say(f"trainer titled '{trainer.name}'")

# Start, then one answer right and one wrong, typed into the meanings field.
go = control(trainer, "push button", "Start")
if light(trainer) != "#ffffff":
    fail(f"the light is {light(trainer)} before the quiz")
click(go)
word = control(trainer, "text", "Vokabel:")
wait("the first word", lambda: text_of(word) == "Hund")
if light(trainer) != "#ffff00":
    fail(f"the light is {light(trainer)} with a question posed, not yellow")
meanings = control(trainer, "text", "Bedeutungen:")
click(meanings)
type_text("dog")
click(control(trainer, "push button", "Fertig"))
wait("a green light", lambda: light(trainer) == "#008000")
say(f"right answer: light {light(trainer)}, panels {panels(trainer)}")
click(control(trainer, "push button", "Weiter"))
wait("the second word", lambda: text_of(word) == "Katze")
click(meanings)
type_text("mouse")
key("alt+e")  # "F&ertig" by its access key, before the menu "&Einstellungen"
if find(trainer, "menu", "Einstellungen") is not None:
    fail("Alt+E opened the settings menu instead of pressing Fertig")
wait("a red light", lambda: light(trainer) == "#ff0000")
status = panels(trainer)
say(f"wrong answer: light {light(trainer)}, panels {status}")
if "1 von 2 richtig (50%)" not in status:
    fail(f"the status bar reads {status}, without the score 1 von 2 richtig (50%)")
shot_window("trainer.png", "^Merkwerk - Tiere, Farben$")
screen_width = int(subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True).stdout.split()[0])
if width_of("^Merkwerk - Tiere, Farben$") < screen_width - 10:
    fail("the maximised trainer does not fill the screen")

# The lexicon: every meaning holding "r", its hits listed.
key("alt+l")
key("b")
lexicon = window("Lexikon benutzen...")
click(control(lexicon, "text", "Suchtext"))
key("ctrl+a")
type_text("a")
click(control(lexicon, "push button", "Suchen!"))
hits = control(lexicon, "text", "Ergebnis")
wait("hits in the lexicon", lambda: "Katze" in text_of(hits))
say(f"lexicon hits: {text_of(hits)!r}")
shot_window("lexicon.png", "^Lexikon benutzen...$")
click(control(lexicon, "push button", "Fertig!"))
wait("the lexicon to close", lambda: not showing(lexicon))

# Closing the trainer shows the summary; then the main window is back.
key("alt+d")
key("b")
summary = window("Information")
text = " ".join(a.name for a in walk(summary) if a.getRoleName() == "label")
say(f"summary: {text!r}")
if "50.0%" not in text:
    fail(f"summary reads {text!r}")
key("Return")
main = window("Merkwerk")

# The editor: pick a lesson in the lesson manager, add an entry, save, close.
click(control(main, "push button", "Lektionen bearbeiten"))
manager = window("Lektion auswählen")
editor = window(lesson_file)  # the document's path is its caption
click(wait("lesson Farben", lambda: find(manager, "list item", "Farben")))
click(control(manager, "push button", "Bearbeiten"))
wait("the lesson manager to close", lambda: not showing(manager))
click(control(editor, "text", "Vokabel:"))
type_text("gelb")
click(control(editor, "text", "Bedeutungen (je eine pro Zeile):"))
type_text("yellow")
click(control(editor, "push button", "hinzufügen"))
wait("the entry in the list", lambda: find(editor, "list item", "gelb"))
if editor.name != lesson_file + " *":
    fail(f"the editor's caption reads {editor.name!r}, without the unsaved marker")
shot_window("editor.png", "tiere.lek")
if width_of("tiere.lek") < screen_width - 10:
    fail("the maximised editor does not fill the screen")
key("alt+d")
key("s")
wait("the caption without its unsaved marker", lambda: editor.name == lesson_file)
key("alt+d")
key("b")
main = window("Merkwerk")

key("alt+d")
key("b")
try:
    code = program.wait(timeout=20)
except subprocess.TimeoutExpired:
    program.kill()
    fail("the program still runs 20 s after Beenden")
if code != 0:
    fail(f"exit status {code}")
say("ended through Beenden with exit status 0")

# Started again, the trainer remembers: Hund was answered right (box 2, due in two days),
# Katze wrong (box 1, due tomorrow); rot, blau and the editor's gelb are new.
program = subprocess.Popen([exe, lesson_file])
main = window("Merkwerk")
click(control(main, "push button", "Lektionen abfragen"))
selection = window("Lektionen auswählen...")
click(control(selection, "push button", "Alle Lektionen übernehmen"))  # ">>"
click(control(selection, "push button", "OK"))
wait("the selection to close", lambda: not showing(selection))
trainer = window("Merkwerk - Tiere, Farben")
key("alt+s")
key("v")
dialog = window("Vokabeln abfragen")
figures = [a.name for a in walk(dialog) if a.getRoleName() == "label"]
say(f"Vokabeln abfragen: {figures}")
for want in ("Neu: 3", "Heute fällig: 3", "Box 1 (1 Tag): 4", "Box 2 (2 Tage): 1", "Box 3 (4 Tage): 0",
             "Box 4 (8 Tage): 0", "Box 5 (16 Tage): 0"):
    if want not in figures:
        fail(f"the dialog does not read {want!r}")
chart = find(dialog, test=lambda a: a.name == "Lernstand als Balken")
if chart is None or "Heute fällig: 3" not in chart.description:
    fail("the chart does not tell the screen reader its figures")
shot_window("vokabeln-abfragen.png", "^Vokabeln abfragen$")

# Enter presses "Fällige abfragen": only the three new entries are asked, in the order entered.
key("Return")
wait("the dialog to close", lambda: not showing(dialog))
word = control(trainer, "text", "Vokabel:")
meanings = control(trainer, "text", "Bedeutungen:")
asked = []
for due, meaning in (("rot", "red"), ("blau", "blue"), ("gelb", "yellow")):
    wait(f"the word {due}", lambda: text_of(word) == due)
    asked.append(text_of(word))
    click(meanings)
    type_text(meaning)
    click(control(trainer, "push button", "Fertig"))
    wait("a green light", lambda: light(trainer) == "#008000")
    click(control(trainer, "push button", "Weiter"))
summary = window("Information")
text = " ".join(a.name for a in walk(summary) if a.getRoleName() == "label")
if "3 Vokabeln von 3" not in text:
    fail(f"the due quiz's summary reads {text!r}")
say(f"the due quiz asked {asked}: {text!r}")
key("Return")
key("alt+d")
key("b")
main = window("Merkwerk")
key("alt+d")
key("b")
try:
    code = program.wait(timeout=20)
except subprocess.TimeoutExpired:
    program.kill()
    fail("the program still runs 20 s after Beenden")
if code != 0:
    fail(f"exit status {code} after the second run")
say("second run ended through Beenden with exit status 0")

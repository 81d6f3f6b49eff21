#!/usr/bin/python3
# A whole quiz and a whole edit with the keyboard alone, checked as a screen reader hears it:
# every key goes through xdotool, and everything checked is read from the accessibility bus
# (AT-SPI), mostly from the object that has the focus, as the focus events tell it.
# Run by a11y_walk.sh, which provides the X server, the window manager and the buses.
# Usage: a11y_walk.py MERKWERK LESSON_FILE NEW_FILE

import os
import re
import subprocess
import sys
import time

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_desktop import (app, fail, key, pump, quit_program, say, setup, showing, text_of, type_text, wait,
                           walk, window)

exe, lesson_file, new_file = sys.argv[1], sys.argv[2], sys.argv[3]

# What the bus has told since the start: the object that took the focus last, and every
# change event with its time.
focus = [None]
changes = []
CHANGE_EVENTS = ("object:property-change:accessible-name", "object:property-change:accessible-description",
                 "object:property-change:accessible-value", "object:text-changed", "object:children-changed",
                 "object:visible-data-changed")


def on_event(event):
    if event.type.startswith("object:state-changed:focused"):
        if event.detail1:
            focus[0] = event.source
    else:
        changes.append((time.monotonic(), event.type, event.source))


pyatspi.Registry.registerEventListener(on_event, "object:state-changed:focused", *CHANGE_EVENTS)


def describe(acc):
    try:
        return f"{acc.getRoleName()} {acc.name!r} description {acc.description!r}"
    except Exception:
        return repr(acc)


def show_focus():
    if focus[0] is not None:
        print(f"  focused: {describe(focus[0])}", file=sys.stderr)
    shown = [describe(w) for w in app() if w is not None and showing(w)]
    print(f"  windows shown: {shown}", file=sys.stderr)


setup("a11y_walk", key_delay=60, key_pause=0.3, type_delay=30, events=True, on_fail=show_focus)


def focused(role, name, what=None):
    """The focused object, once it is the one of this role and name."""
    def probe():
        f = focus[0]
        return f if f is not None and f.getRoleName() == role and f.name == name else None
    return wait(what or f"the focus on {role} {name!r}", probe)


def tab_to(role, name, limit=12):
    """Tabs on until the focus is on the object of this role and name."""
    for _ in range(limit):
        f = focus[0]
        if f is not None and f.getRoleName() == role and f.name == name:
            return f
        key("Tab")
    return focused(role, name, f"Tab to reach {role} {name!r}")


def told(acc, pattern, what):
    """Waits until the object's description (what the focus tells besides its name) matches."""
    return wait(f"{what}: description matching {pattern!r}",
                lambda: re.search(pattern, acc.description) and acc.description)


def noticed(win, text):
    """Waits until the window's notice (a notification, spoken as it is shown) tells the text."""
    return wait(f"the notice {text!r} in {win.name!r}",
                lambda: next(a for a in walk(win) if a.getRoleName() == "notification" and a.name == text))


def check_window(win):
    """What holds in every window: nothing unnamed of unknown role, at most one object with
    the focus (a list's current item beside the list itself), and every list tells its label."""
    claimed = []
    for acc in walk(win):
        role = acc.getRoleName()
        if role == "unknown" and not acc.name:
            fail(f"an unnamed object of unknown role in {win.name!r}")
        if acc.getState().contains(pyatspi.STATE_FOCUSED):
            in_focused_list = role == "list item" and acc.parent.getState().contains(pyatspi.STATE_FOCUSED)
            if not in_focused_list:
                claimed.append(f"{describe(acc)} in {describe(acc.parent)} with {[describe(c) for c in acc]}")
        if role == "list" and showing(acc):
            labels = [r.getTarget(0).name for r in acc.getRelationSet()
                      if r.getRelationType() == pyatspi.RELATION_LABELLED_BY]
            if not labels or not labels[0]:
                fail(f"the list {acc.name!r} in {win.name!r} is labelled by nothing")
    if len(claimed) > 1:
        fail(f"{len(claimed)} objects in {win.name!r} claim the focus: {claimed}")


def panel(win, name):
    bar = wait("the status bar", lambda: next(a for a in walk(win) if a.getRoleName() == "status bar"))
    return wait(f"the panel {name!r}", lambda: next(a for a in walk(bar) if a.name == name))


program = subprocess.Popen([exe, lesson_file])
main = window("Merkwerk")
say("main window shown")

# --- the quiz
tab_to("push button", "Lektionen abfragen")
key("space")
selection = window("Lektionen auswählen...")
trainer = wait("the trainer", lambda: next(w for w in walk(app()) if w.name.startswith("Merkwerk - ")))
# The first lesson is marked with a key, then carried across with the second button.
lessons = tab_to("list", "Lektionen in Datei deutsch-englisch.lek:")
key("Down")
wait("the first lesson marked", lambda: lessons.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED))
first = lessons.getChildAtIndex(0).name
key("Tab")
focused("push button", "Alle Lektionen übernehmen")
check_window(selection)  # the list item gave the focus up with its list
key("Tab")
button = focused("push button", "Lektion übernehmen")
key("space")
told(button, rf"^Übernommen: {re.escape(first)}\. Gewählt: 1$", "the lesson carried across")
noticed(selection, button.description)
say(f"lesson selection: {button.name!r} tells {button.description!r}")
key("Tab")
focused("push button", "Lektion entfernen")
key("Tab")
focused("push button", "Alle Lektionen entfernen")
key("Tab")
chosen = focused("list", "Lektionen, die abgefragt werden sollen:")
if chosen.childCount != 1 or chosen.getChildAtIndex(0).name != first:
    fail(f"the chosen lessons are {[c.name for c in walk(chosen)][1:]}, not [{first!r}]")
check_window(selection)
key("Return")  # OK, the default button
wait("the selection to close", lambda: not showing(selection))
trainer = window(f"Merkwerk - {first}")
check_window(trainer)

light = next(a for a in walk(trainer) if a.name.startswith("Ampel"))
if light.getRoleName() != "image" or light.name != "Ampel: aus":
    fail(f"before the quiz the light is {describe(light)}")
tab_to("push button", "Start")
key("space")
meanings = focused("text", "Bedeutungen:", "the focus in the meanings with the question posed")
told(meanings, r"^Gefragt: das Haus$", "the question")
say(f"question: {meanings.name!r} tells {meanings.description!r}")
wait("a yellow light", lambda: light.name == "Ampel: gelb")

# The clock runs now: ten seconds of it send no more than a few events.
pump()
since = time.monotonic()
pump(10)
quiet = [(t, kind, describe(src)) for t, kind, src in changes if t >= since]
if len(quiet) > 3:
    fail(f"{len(quiet)} events while the clock ran for 10 s: {quiet[:5]}")
clock = panel(trainer, "Zeit")
if not re.fullmatch(r"00:1\d", text_of(clock)):
    fail(f"the clock panel reads {text_of(clock)!r}")
say(f"10 s of the clock: {len(quiet)} events; the panel {clock.name!r} reads {text_of(clock)!r}")

type_text("house")
key("Return")
type_text("home")
key("alt+e")  # F&ertig: the button takes the focus and judges
go = focused("push button", "Weiter", "the focus on Weiter after the judging")
told(go, r"^Das war RICHTIG!$", "the verdict")
noticed(trainer, "Das war RICHTIG!")
wait("a green light", lambda: light.name == "Ampel: grün")
score = panel(trainer, "Ergebnis")
if text_of(score) != "1 von 1 richtig (100%)":
    fail(f"the score panel reads {text_of(score)!r}")
say(f"right answer: {go.name!r} tells {go.description!r}; {light.name!r}; "
    f"{score.name!r} reads {text_of(score)!r}")

key("alt+e")  # W&eiter
meanings = focused("text", "Bedeutungen:", "the focus in the meanings with the second question")
told(meanings, r"^Gefragt: die Küche$", "the second question")
type_text("door")
key("alt+e")
go = focused("push button", "Weiter", "the focus on Weiter after the second judging")
told(go, r"^Das war FALSCH! Richtig wäre gewesen: kitchen \| cuisine$", "the verdict with the right answer")
noticed(trainer, go.description)
wait("a red light", lambda: light.name == "Ampel: rot")
say(f"wrong answer: {go.name!r} tells {go.description!r}; {light.name!r}; "
    f"{panel(trainer, 'Verbleibend').name!r} reads {text_of(panel(trainer, 'Verbleibend'))!r}")
check_window(trainer)

# The quiz settings, walked with Tab: every stop named, back to the start after seven. (Alt+E
# would press "W&eiter": the menu is reached with F10.)
key("F10")
key("Right")
key("a")
settings = window("Einstellungen")
check_window(settings)
stops = []
for _ in range(7):
    f = wait("a focused control in the settings", lambda: focus[0] if focus[0].name else None)
    stops.append(f"{f.getRoleName()} {f.name!r}")
    # A radio group is entered at its checked item ("wie eingegeben" here, the second), so
    # what is heard first is the setting.
    if f.getRoleName() == "radio button" and not f.getState().contains(pyatspi.STATE_CHECKED):
        fail(f"Tab in the settings enters a radio group at {f.name!r}, which is not checked")
    key("Tab")
if len(set(stops)) != 7 or not any("Abbrechen" in s for s in stops):
    fail(f"Tab in the settings stops at {stops}")
if not any("wie eingegeben" in s for s in stops):
    fail(f"Tab in the settings never reaches the checked order \"wie eingegeben\": {stops}")
say(f"settings by Tab: {stops}")
key("alt+a")  # &Abbrechen
wait("the settings to close", lambda: not showing(settings))

# The Info box, read whole.
key("F10")
key("Right")
key("i")
info = window("Information")
check_window(info)
text = [f"{a.getRoleName()}: {a.name}" for a in walk(info) if a.getRoleName() in ("label", "image")]
if not any(re.fullmatch(r"label: Es werden noch \d+ Vokabeln abgefragt\.", t) for t in text) \
        or "image: Information" not in text:
    fail(f"the Info box reads {text}")
say(f"Info box: {text}")
key("Return")
wait("the Info box to close", lambda: not showing(info))

# The lexicon: the placeholder is selected as the field takes the focus, Enter searches.
key("alt+l")
key("b")
lexicon = window("Lexikon benutzen...")
search = focused("text", "Suchtext")
sel = search.queryText()
if sel.getNSelections() != 1 or tuple(sel.getSelection(0)) != (0, len("...Suchtext...")):
    fail(f"the placeholder is not selected: {[tuple(sel.getSelection(i)) for i in range(sel.getNSelections())]}")
type_text("Haus")
if text_of(search) != "Haus":
    fail(f"typing gave {text_of(search)!r}, not 'Haus'")
key("Return")
result = told(search, r"^Anzahl der Ergebnisse:\d+; ", "the lexicon's count and hits")
noticed(lexicon, result)
hits = next(a for a in walk(lexicon) if a.getRoleName() == "text" and a.name == "Ergebnis")
lines = [line for line in text_of(hits).split("\n") if line]
if not result.startswith(f"Anzahl der Ergebnisse:{len(lines)}; ") or "das Haus" not in result:
    fail(f"the search tells {result!r} with {len(lines)} hits listed")
say(f"lexicon: {search.name!r} tells {result!r}")
check_window(lexicon)
tab_to("push button", "Fertig!")
key("space")
wait("the lexicon to close", lambda: not showing(lexicon))

# Closing the trainer shows the summary, read whole with its icon named.
key("alt+d")
key("b")
summary = window("Information")
check_window(summary)
text = [f"{a.getRoleName()}: {a.name}" for a in walk(summary) if a.getRoleName() in ("label", "image")]
if not any("50.0%" in t for t in text) or "image: Information" not in text:
    fail(f"the summary reads {text}")
say(f"summary: {text}")
key("Return")
main = window("Merkwerk")

# --- the editor: a new file, a lesson through the lesson manager, one entry, saved.
tab_to("push button", "Lektionen bearbeiten")
key("space")
editor = wait("the editor", lambda: next(w for w in app() if w is not None and showing(w)
                                         and w.getRoleName() == "frame" and w.name != "Merkwerk"))
pump(2)
manager = next((w for w in app() if w is not None and showing(w) and w.name == "Lektion auswählen"), None)
if manager is not None:  # the manager over the sample file is not wanted here
    tab_to("push button", "Schließen")
    key("space")
    wait("the lesson manager to close", lambda: not showing(manager))
key("alt+d")
key("n")
editor = window("Editor")
key("F10")  # Alt+L would press "&löschen"
key("Right")
key("a")
manager = window("Lektion auswählen")
key("alt+n")
naming = window("Lektionsname bearbeiten")
focused("text", "Neuer Lektionsname:")
type_text("Farben")
key("alt+o")
wait("the naming to close", lambda: not showing(naming))
lesson_list = next(a for a in walk(manager) if a.getRoleName() == "list")
wait("the new lesson listed", lambda: lesson_list.childCount == 1 and lesson_list.getChildAtIndex(0).name == "Farben")
check_window(manager)
tab_to("list", lesson_list.name)
key("Down")  # marks the new lesson
wait("the new lesson marked", lambda: lesson_list.getChildAtIndex(0).getState().contains(pyatspi.STATE_SELECTED))
key("Return")  # Bearbeiten, the default button
wait("the lesson manager to close", lambda: not showing(manager))
tab_to("text", "Vokabel:")
type_text("gelb")
key("Tab")
focused("text", "Bedeutungen (je eine pro Zeile):")
type_text("yellow")
key("Return")
type_text("golden")
key("Tab")
focused("text", "Bemerkung:")
type_text("auch: blond")
key("alt+h")  # &hinzufügen
entries = wait("the entry listed", lambda: next(a for a in walk(editor) if a.getRoleName() == "list"
                                                   and a.childCount == 1))
if entries.description != "Anzahl: 1":
    fail(f"the entry list tells {entries.description!r}, not the count")
after = told(focus[0], r"^Anzahl: 1$", "the count after adding")
noticed(editor, "Anzahl: 1")
say(f"editor: the focus ({focus[0].name!r}) tells {after!r}; the list {entries.name!r} tells {entries.description!r}")
check_window(editor)
key("alt+d")
key("s")
known = {editor.name, "Merkwerk"}
dialog = wait("the save dialog", lambda: next(app().getChildAtIndex(i) for i in range(app().childCount)
                                              if showing(app().getChildAtIndex(i))
                                              and app().getChildAtIndex(i).name not in known))
say(f"save dialog {dialog.name!r}")
key("ctrl+a")
type_text(new_file)
key("Return")
wait("the caption of the saved file", lambda: editor.name == new_file)
say(f"saved as {editor.name!r}")
quit_program(program)
say("ended through Beenden with exit status 0")

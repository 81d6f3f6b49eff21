#!/usr/bin/python3
# The print items on a real desktop, driven by xdotool and read through AT-SPI: a quiz
# lesson chosen, "D&rucken" > "&Liste..." by keyboard, the preview (German, with its
# "Testbogen" box, its print and PDF buttons and page number) seen and closed with Esc;
# "Drucker-&Einrichtung..." opened and cancelled.
# Usage: print_desktop.py MERKWERK LESSON_FILE SHOT_DIR

import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from atspi_desktop import (app, click, control, dump_shown, fail, key, quit_program, say, setup, shot_window,
                           showing, to_trainer, wait, window, windows)

exe, lesson_file, shots = sys.argv[1], sys.argv[2], sys.argv[3]
setup("print_desktop", timeout=20.0, shots=shots,
      on_fail=lambda: dump_shown(("frame", "dialog", "push button", "check box", "menu item")))


program = subprocess.Popen([exe, lesson_file])
trainer = to_trainer(window("Merkwerk"), "Merkwerk - Tiere, Farben")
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
page_setup = wait("the page setup dialog", lambda: next((w for w in windows() if w is not None and showing(w)
                                                     and w.name not in ("Merkwerk - Tiere, Farben",)), None))
say(f"page setup '{page_setup.name}' shown")
shot_window("page-setup.png", f"^{page_setup.name}$")
key("Escape")
wait("the page setup to close", lambda: not showing(page_setup))

# Back to the main window and out.
quit_program(program)
say("the program ended with status 0")

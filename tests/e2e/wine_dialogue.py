#!/usr/bin/env python3
"""The dialogue of tleconv.exe under wine against the Linux build's, cell for
cell: each scenario runs in two 80 x 25 tmux panes, `wine tleconv.exe` in one
and the Linux build in the other, and the screens must hold the same
characters, the same backgrounds and the cursor in the same place.

Under wine the console draws through wine's own terminal layer, so these
differences are expected and not counted: the default colours count as light
grey on black (wine shows light grey on black as the terminal's defaults),
wine's echo of ^C is dropped, and resizes are not tried (they do not reach
the program under wine).

Usage: wine_dialogue.py WINDOWS-PROGRAM LINUX-PROGRAM SAMPLE CATALOG
Then a start from Explorer (a stand-in explorer.exe as the parent process):
the program's folder becomes the current one, and " Appuyez sur une touche "
waits for a key on the row below the last text; with a missing file, the
reason comes on standard error before it. The reasons' own words are each
system's, and are not compared.

Exit status 0 when every scenario matches; 1 otherwise, with the cells that
differ.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROWS, COLUMNS = 25, 80
SGR = re.compile(r"\x1b\[([0-9;]*)m")


def cells(captured):
    """The pane's cells as (character, background) rows, from capture-pane -e."""
    screen = []
    # capture-pane -e carries the attributes from one line to the next.
    background = 0
    for line in captured.split("\n")[:ROWS]:
        row = []
        at = 0
        while at < len(line):
            match = SGR.match(line, at)
            if match:
                codes = [int(c) if c else 0 for c in match.group(1).split(";")]
                for code in codes:
                    if code in (0, 49):
                        background = 0
                    elif 40 <= code <= 47:
                        background = code - 40
                    elif 100 <= code <= 107:
                        background = code - 100 + 8
                at = match.end()
                continue
            row.append((line[at], background))
            at += 1
        # Cells past the end of the line were never written or were erased.
        row += [(" ", 0)] * (COLUMNS - len(row))
        screen.append(row[:COLUMNS])
    while len(screen) < ROWS:
        screen.append([(" ", 0)] * COLUMNS)
    return screen


class Panes:
    def __init__(self, folder):
        self.socket = "tleconv-wine-%d" % os.getpid()
        self.folder = folder

    def tmux(self, *arguments, check=True):
        return subprocess.run(["tmux", "-L", self.socket, *arguments], check=check,
                              capture_output=True, text=True).stdout

    def start(self, name, command):
        self.tmux("new-session", "-d", "-x", str(COLUMNS), "-y", str(ROWS), "-s", name,
                  # Ctrl+C reaches the program; the shell only waits for it.
                  "bash -c 'trap : INT; %s; echo EXIT=$?; sleep 600'" % command)

    def keys(self, name, *keys):
        self.tmux("send-keys", "-t", name, *keys)

    def screen(self, name):
        return self.tmux("capture-pane", "-e", "-N", "-p", "-t", name)

    def text(self, name):
        return self.tmux("capture-pane", "-p", "-t", name)

    def cursor(self, name):
        return self.tmux("display-message", "-p", "-t", name, "#{cursor_x},#{cursor_y}").strip()

    def wait_for(self, name, text, seconds=60):
        end = time.time() + seconds
        while time.time() < end:
            if text in self.text(name):
                return True
            time.sleep(0.05)
        return False

    def wait_for_count(self, name, least, seconds=60):
        """Waits until the status line's count is at least `least`."""
        end = time.time() + seconds
        while time.time() < end:
            found = re.search(r"Nombre de satellites:\s+(\d+)", self.text(name))
            if found and int(found.group(1)) >= least:
                return True
            time.sleep(0.01)
        return False

    def settle(self, name, seconds=0.6):
        """Waits until the pane has not changed for a while."""
        last, since = None, time.time()
        end = time.time() + 30
        while time.time() < end:
            now = self.screen(name) + self.cursor(name)
            if now != last:
                last, since = now, time.time()
            elif time.time() - since >= seconds:
                return
            time.sleep(0.05)

    def close(self):
        self.tmux("kill-server", check=False)


def differences(linux, windows, masks=()):
    """The cells that differ, as text lines; `masks` are (row, first, last)
    spans (1-based) not compared."""
    found = []
    for r in range(ROWS):
        for c in range(COLUMNS):
            if any(r + 1 == row and first <= c + 1 <= last for row, first, last in masks):
                continue
            if linux[r][c] != windows[r][c]:
                found.append("row %d column %d: Linux %r, wine %r" % (r + 1, c + 1, linux[r][c], windows[r][c]))
    return found


def reason_masks(screen):
    """The spans of the reasons' own words, each system's: what follows
    "tleconv: NAME: " on a row of standard error's."""
    masks = []
    for r, row in enumerate(screen):
        text = "".join(ch for ch, _ in row)
        if text.startswith("tleconv: "):
            at = text.find(": ", len("tleconv: "))
            if at >= 0:
                masks.append((r + 1, at + 3, COLUMNS))
    return masks


def without_caret_c(screen):
    """wine echoes ^C where the interrupt came; that echo is dropped."""
    for row in screen:
        text = "".join(ch for ch, _ in row)
        at = text.find("^C")
        if at >= 0:
            row[at] = (" ", row[at][1])
            row[at + 1] = (" ", row[at + 1][1])
            del row[at:at + 2]
            row += [(" ", 0)] * 2
    return screen


def build_explorer(folder):
    """Builds the stand-in explorer.exe (a parent that starts the program as
    Explorer does) into the folder."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
    subprocess.run(["x86_64-w64-mingw32-gcc-posix", "-O2", "-o", os.path.join(folder, "explorer.exe"),
                    os.path.join(root, "tests", "windows", "explorer_launcher.c")], check=True)


def reported(what, found, rows):
    """Prints how an Explorer scenario went, with the pane's rows when
    something was found; returns 1 then, else 0."""
    if found:
        print("FAIL under wine: %s: " % what + "; ".join(found), file=sys.stderr)
        print("\n".join(rows), file=sys.stderr)
        return 1
    print("as expected under wine: %s" % what)
    return 0


def explorer_start(panes, work, windows, sample, prefix):
    """Started from Explorer (a stand-in explorer.exe as the parent): the
    program's folder becomes the current one, and the program waits for a
    key below the last text. Returns 1 when it does not."""
    program_folder = os.path.join(work, "explorer", "program")
    other_folder = os.path.join(work, "explorer", "elsewhere")
    os.makedirs(program_folder)
    os.makedirs(other_folder)
    shutil.copy(windows, os.path.join(program_folder, "tleconv.exe"))
    shutil.copy(sample, os.path.join(program_folder, "sample.tle"))
    build_explorer(other_folder)
    program = "Z:" + os.path.join(program_folder, "tleconv.exe").replace("/", "\\\\")
    panes.start("explorer", "cd %s && WINEPREFIX=%s WINEDEBUG=-all LANG=C.UTF-8 wine ./explorer.exe %s sample.tle"
                % (other_folder, prefix, program))
    found = []
    if not panes.wait_for("explorer", "Appuyez sur une touche"):
        found.append("no key awaited at the end")
    rows = panes.text("explorer").split("\n")
    result = next((i for i, row in enumerate(rows) if row.startswith(" Résultat dans le fichier AMSAT.ITK")), None)
    if result is None or len(rows) <= result + 2 or rows[result + 2] != " Appuyez sur une touche":
        found.append("the key is not awaited on the row below the last text")
    if not os.path.exists(os.path.join(program_folder, "AMSAT.ITK")):
        found.append("AMSAT.ITK is not beside tleconv.exe")
    if os.path.exists(os.path.join(other_folder, "AMSAT.ITK")):
        found.append("AMSAT.ITK went into the folder the program was started from")
    time.sleep(0.3)
    if "EXIT=" in panes.text("explorer"):
        found.append("the program ended without waiting for a key")
    panes.keys("explorer", "x")
    if not panes.wait_for("explorer", "EXIT=0", 20):
        found.append("a key does not end the program with status 0")
    panes.tmux("kill-session", "-t", "explorer", check=False)
    return reported("started from Explorer", found, rows)


def explorer_reason(panes, work, windows, prefix):
    """Started from Explorer with a file that is missing: the reason comes
    below the screen and before the key is awaited, on the row above
    " Appuyez sur une touche ", so that it is read before the window closes.
    Returns 1 when it does not."""
    program_folder = os.path.join(work, "explorer-reason", "program")
    os.makedirs(program_folder)
    shutil.copy(windows, os.path.join(program_folder, "tleconv.exe"))
    build_explorer(program_folder)
    panes.start("explorer", "cd %s && WINEPREFIX=%s WINEDEBUG=-all LANG=C.UTF-8 wine ./explorer.exe tleconv.exe typo.tle"
                % (program_folder, prefix))
    found = []
    if not panes.wait_for("explorer", "Appuyez sur une touche"):
        found.append("no key awaited at the end")
    rows = panes.text("explorer").split("\n")
    missing = next((i for i, row in enumerate(rows) if row.startswith(" Fichier absent du r")), None)
    if missing is None or len(rows) <= missing + 3:
        found.append("no missing-file message")
    else:
        if rows[missing + 2] != "tleconv: typo.tle: File not found.":
            found.append("the reason is not on the row below the screen")
        if rows[missing + 3] != " Appuyez sur une touche":
            found.append("the key is not awaited on the row below the reason")
    panes.keys("explorer", "x")
    if not panes.wait_for("explorer", "EXIT=1", 20):
        found.append("a key does not end the program with status 1")
    panes.tmux("kill-session", "-t", "explorer", check=False)
    return reported("started from Explorer, a missing file", found, rows)


def main():
    windows, linux, sample, catalog = (os.path.realpath(a) for a in sys.argv[1:5])
    prefix = os.environ["WINEPREFIX"]
    work = tempfile.mkdtemp(prefix="tleconv-dialogue-")
    failures = 0
    scenarios = [
        # name, arguments, keys in turn (a list of send-keys calls), files
        ("command-line run", "sample.tle", [], ["sample.tle"]),
        ("prompted run of two files", "", [["a.tle", "Enter"], ["o", "Enter"], ["b.tle", "Enter"], ["n", "Enter"]],
         ["a.tle", "b.tle"]),
        ("missing file", "", [["missing.tle", "Enter"], ["n", "Enter"]], []),
        ("Backspace, Esc and the Left arrow while typing", "",
         [["xyz"], ["BSpace"], ["Escape"], ["a.tl"], ["Left"], ["e"], ["BSpace", "BSpace", "BSpace"], ["tle"],
          ["Enter"], ["n", "Enter"]], ["a.tle"]),
    ]
    # The Ctrl+C run needs a conversion still going when the key comes: five
    # copies of the catalog keep the Linux build busy for about half a
    # second.
    long_catalog = os.path.join(work, "long-catalog.tle")
    with open(catalog, "rb") as one, open(long_catalog, "wb") as five:
        sets = one.read()
        for _ in range(5):
            five.write(sets)
    panes = Panes(work)
    try:
        for name, arguments, keys, files in scenarios + [("Ctrl+C during a long conversion", "catalog.tle", None, [])]:
            for side in ("linux", "windows"):
                folder = os.path.join(work, name.replace(" ", "-").replace(",", ""), side)
                os.makedirs(folder)
                for file in files:
                    shutil.copy(sample, os.path.join(folder, file))
                if keys is None:
                    shutil.copy(long_catalog, os.path.join(folder, "catalog.tle"))
                program = linux if side == "linux" else (
                    "WINEPREFIX=%s WINEDEBUG=-all LANG=C.UTF-8 wine %s" % (prefix, windows))
                panes.start(side, "cd %s && %s %s" % (folder, program, arguments))
                if keys is None:
                    # Each side is interrupted as soon as its count shows a
                    # thousand records converted, and before the other side
                    # starts (wine takes seconds to start).
                    panes.wait_for_count(side, 1000)
                    panes.keys(side, "C-c")
            for side in ("linux", "windows"):
                panes.wait_for(side, "Conversion")
            masks = []
            if keys is None:
                # The count stops wherever the interrupt found it.
                masks = [(row, 45, 80) for row in range(1, ROWS + 1)]
            else:
                for step in keys:
                    for side in ("linux", "windows"):
                        panes.settle(side, 0.3)
                        panes.keys(side, *step)
            for side in ("linux", "windows"):
                panes.wait_for(side, "EXIT=")
                panes.settle(side)
            screens = {side: without_caret_c(cells(panes.screen(side))) for side in ("linux", "windows")}
            masks += reason_masks(screens["linux"]) + reason_masks(screens["windows"])
            found = differences(screens["linux"], screens["windows"], masks)
            if name == "missing file" and "tleconv: missing.tle: File not found." not in panes.text("windows"):
                found.append("no reason in the system's own words below the screen")
            cursors = {side: panes.cursor(side) for side in ("linux", "windows")}
            if cursors["linux"] != cursors["windows"]:
                found.append("cursor: Linux %s, wine %s" % (cursors["linux"], cursors["windows"]))
            if keys is None:
                # Every record written before the interrupt is whole.
                for side in ("linux", "windows"):
                    folder = os.path.join(work, name.replace(" ", "-").replace(",", ""), side)
                    with open(os.path.join(folder, "AMSAT.ITK"), "rb") as itk:
                        records = itk.read()
                    whole = records.count(b"Satellite: ") == records.count(b"\r\n\r\n") and (
                        not records or records.endswith(b"\r\n\r\n"))
                    if not whole or not records:
                        found.append("%s: AMSAT.ITK after Ctrl+C holds %d bytes, not whole records" %
                                     (side, len(records)))
            if found:
                failures += 1
                print("FAIL dialogue under wine: %s" % name, file=sys.stderr)
                for line in found[:20]:
                    print("  " + line, file=sys.stderr)
                print(panes.text("linux"), panes.text("windows"), sep="\n----\n", file=sys.stderr)
            else:
                print("same screen under wine: %s" % name)
            for side in ("linux", "windows"):
                panes.tmux("kill-session", "-t", side, check=False)
        failures += explorer_start(panes, work, windows, sample, prefix)
        failures += explorer_reason(panes, work, windows, prefix)
    finally:
        panes.close()
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

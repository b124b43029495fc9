"""Sends WM_DELETE_WINDOW to the window with the given title, as a window
manager's close button would (Xvfb has no window manager)."""
import sys

from Xlib import X, display, protocol


def find(win, title):
    name = win.get_wm_name()
    if name == title:
        return win
    for child in win.query_tree().children:
        found = find(child, title)
        if found is not None:
            return found
    return None


def main():
    d = display.Display()
    win = find(d.screen().root, sys.argv[1])
    if win is None:
        print("no window titled", sys.argv[1], file=sys.stderr)
        return 1
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(window=win, client_type=protocols,
                                         data=(32, [delete, X.CurrentTime, 0, 0, 0]))
    win.send_event(event, event_mask=X.NoEventMask)
    d.flush()
    return 0


sys.exit(main())

#!/bin/sh
# Runs one command on a private Xvfb server as large as the biggest editor window, and stops it.
# -noreset keeps atoms interned before a program starts (WM_DELETE_WINDOW) alive between clients.
exec xvfb-run -a -s "-screen 0 2560x1700x24 -noreset" "$@"

"""Pictures and sounds of the sample novel, drawn from nothing but code.

Every module exposes ``jobs()``: a list of (package-relative path, callable,
arguments). ``generate.py`` runs them and writes the files. Nothing here may
depend on the clock, the machine or the order in which jobs run.
"""

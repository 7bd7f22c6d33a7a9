#!/usr/bin/python3
"""Regenerates every picture and sound of the sample novel.

    /usr/bin/python3 package/tools/generate.py              # into package/
    /usr/bin/python3 package/tools/generate.py --out /tmp/p # somewhere else
    /usr/bin/python3 package/tools/generate.py --only chara # paths containing "chara"

Needs Debian's python3-pil, sox and ffmpeg. The output depends only on this
script: the same script writes the same bytes.
"""

import argparse
import concurrent.futures
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from ebrin_art import characters, gallery, interface, music, scenery  # noqa: E402
from ebrin_art.job import render  # noqa: E402

PACKAGE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def all_jobs():
    jobs = []
    for module in (interface, scenery, characters, gallery, music):
        jobs.extend(module.jobs())
    paths = [j.path for j in jobs]
    duplicates = sorted({p for p in paths if paths.count(p) > 1})
    if duplicates:
        raise SystemExit("generate: two jobs write " + ", ".join(duplicates))
    return jobs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=PACKAGE, help="package root to write into (default: %(default)s)")
    parser.add_argument("--only", default="", help="only the files whose path contains this text")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1), help="worker processes")
    parser.add_argument("--list", action="store_true", help="print the paths and stop")
    args = parser.parse_args()

    jobs = [j for j in all_jobs() if args.only in j.path]
    if args.list:
        print("\n".join(j.path for j in jobs))
        return
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for job, data in zip(jobs, pool.map(render, jobs)):
            target = os.path.join(args.out, job.path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
    print("generate: wrote %d files into %s" % (len(jobs), args.out))


if __name__ == "__main__":
    main()

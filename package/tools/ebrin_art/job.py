"""A job is one file of the package: where it goes and how to make it."""

import io
from typing import Callable, NamedTuple

from PIL import Image

from .canvas import save_webp


class Job(NamedTuple):
    path: str              # relative to the package root, e.g. "common/ui/x.webp"
    make: Callable         # returns a PIL picture, or the file's bytes
    args: tuple = ()
    lossless: bool = True  # WebP pictures only
    quality: int = 88


def render(job):
    """Runs one job and returns the bytes of its file."""
    made = job.make(*job.args)
    if isinstance(made, Image.Image):
        buf = io.BytesIO()
        save_webp(made, buf, job.lossless, job.quality)
        return buf.getvalue()
    return made


def localized(path, lang):
    """Where a picture of a language lives: English is the shared copy."""
    return ("common/" if lang == "en" else lang + "/") + path

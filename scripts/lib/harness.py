"""A program run as an operator runs it, in a working folder of its own: the test scripts' one
way of making that folder (a copy of a case's inputs, or files given by name), of running in it
with a fixed run date, and of removing it afterwards.

    import harness
    with harness.working_folder("case-", copy_from=case_folder) as work:
        subprocess.run([exe], cwd=work, env=harness.environment(), ...)
"""
import contextlib
import os
import shutil
import tempfile

# What a case folder holds beside the program's inputs.
NOT_INPUTS = frozenset({"answers", "README", "README.md", "expected"})
# The run date of every test run (the reports' heading date): 2023-11-14.
RUN_DATE_EPOCH = "1700000000"


def environment(**more):
    """The environment of a test run: this one with the fixed run date (and `more`)."""
    return dict(os.environ, SOURCE_DATE_EPOCH=RUN_DATE_EPOCH, **more)


def copy_inputs(source, into, skip=NOT_INPUTS):
    """Copies every entry of the folder source but those named in skip into the folder into."""
    for name in os.listdir(source):
        if name not in skip:
            shutil.copy(os.path.join(source, name), into)


def write_files(into, files):
    """Writes {name: text} into the folder into: bytes as they are, str as Latin-1 (the files'
    one byte a character)."""
    for name, text in files.items():
        with open(os.path.join(into, name), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode("latin-1"))


def make_working_folder(prefix="run-", copy_from=None, files=None, skip=NOT_INPUTS):
    """A new temporary folder holding the inputs of the folder copy_from (see copy_inputs) and
    the given files (see write_files); the caller removes it."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        if copy_from is not None:
            copy_inputs(copy_from, work, skip)
        if files:
            write_files(work, files)
    except BaseException:
        shutil.rmtree(work, ignore_errors=True)
        raise
    return work


@contextlib.contextmanager
def working_folder(prefix="run-", copy_from=None, files=None, skip=NOT_INPUTS):
    """make_working_folder, removed with everything in it when the block ends."""
    work = make_working_folder(prefix, copy_from, files, skip)
    try:
        yield work
    finally:
        shutil.rmtree(work, ignore_errors=True)

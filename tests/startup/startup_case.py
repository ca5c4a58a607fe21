#!/usr/bin/env python3
"""Starts a program in a fresh Wine prefix, as a new user would, and checks
what start-up does with zint.dll in the system folder of a 32-bit program
(drive_c/windows/syswow64 of the 64-bit prefix).

  startup_case.py make-template --template DIR
  startup_case.py CASE --template DIR --wine-run PATH --bin DIR --work DIR
                  --objdump PATH --addr2line PATH [--program EXE] [--window-title TITLE]
                  [--zip PACKAGE]

Each case copies the template prefix, arranges the system folder, runs the
program (and, where a window is expected, bin/boxreader.exe beside it) and
checks the outcome. Every wait is bounded; the case's Wine server is ended
and its prefix removed afterwards. Exit 0: passed, 1: failed, 77: cannot be
arranged on this machine (skipped).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import zipfile

BOX_TITLE = "Application Error"
BODY_MARKER = "provisioning-probe: body ran"
WAIT_SECONDS = 90
# boxreader's wait for a window, and then as long again for its close.
READER_SECONDS = 60
SKIP = 77


class CaseFailed(Exception):
    pass


def expect(condition, what):
    if not condition:
        raise CaseFailed(what)


def wine_env(prefix):
    env = dict(os.environ)
    env.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    return env


def make_template(template):
    shutil.rmtree(template, ignore_errors=True)
    os.makedirs(os.path.dirname(template), exist_ok=True)
    env = wine_env(template)
    subprocess.run(["wineboot", "--init"], env=env, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=180, check=True)
    subprocess.run(["wineserver", "-w"], env=env, timeout=180, check=True)
    expect(not os.path.exists(os.path.join(template, "drive_c/windows/syswow64/zint.dll")),
           "a fresh prefix already holds zint.dll")
    print("template prefix made:", template)


def same_bytes(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def unescape(text):
    return re.sub(r"\\(.)", lambda m: {"r": "\r", "n": "\n"}.get(m.group(1), m.group(1)), text)


def field(output, name):
    for line in output.splitlines():
        if line.startswith(name + ": "):
            return line[len(name) + 2:]
    return None


def source_lines_at(args, program, relative):
    """The source lines (inlined frames included) of an address relative to
    the program's load address."""
    headers = subprocess.run([args.objdump, "-p", program], stdout=subprocess.PIPE, text=True,
                             check=True).stdout
    image_base = int(re.search(r"^ImageBase\s+([0-9a-fA-F]+)", headers, re.M).group(1), 16)
    frames = subprocess.run([args.addr2line, "-i", "-e", program, hex(image_base + relative)],
                            stdout=subprocess.PIPE, text=True, check=True).stdout
    return frames.splitlines()


def check_startup_box(args, reader_out, error_class, program, message_pattern, raised_in):
    print("box seen by boxreader:\n" + reader_out)
    expect(field(reader_out, "owner") == "none", "the box has an owner window")
    expect(field(reader_out, "icon") == "yes", "the box shows no icon")
    expect(field(reader_out, "ok-button") == "yes", "the box has no OK button")
    text = field(reader_out, "text")
    expect(text is not None, "no text read from the box")
    lines = unescape(text).split("\r\n")
    expect(len(lines) >= 2, "the box text has no second line: %r" % text)
    name = os.path.basename(program)
    first = r"Exception %s in module %s at ([0-9A-F]{8})\." % (re.escape(error_class), re.escape(name))
    header = re.fullmatch(first, lines[0])
    expect(header, "first line %r does not match %r" % (lines[0], first))
    # The address names the code that raised, not a constructor shared by all raisers.
    source = source_lines_at(args, program, int(header.group(1), 16))
    print("the address is at", source)
    expect(any(raised_in in line for line in source), "the address is not in %s" % raised_in)
    expect(re.fullmatch(message_pattern, lines[1]),
           "second line %r does not match %r" % (lines[1], message_pattern))
    expect(all(line == "" for line in lines[2:]), "unexpected text after the message: %r" % text)


# The sheet program's error box, its caption in English or in Portuguese,
# and its other boxes.
SHEET_ERROR_TITLE = "Err*"
SHEET_TITLE = "Orvandel - Brisolt - Mesavia 1.0 - Folha*"

CREATE_ERROR = (r'Cannot create file "C:\\windows\\system32\\zint\.dll"\. '
                r'[^\r\n]*[^\s.]\.')


class Case:
    def __init__(self, args):
        self.args = args
        program = os.path.splitext(args.program or "probe")[0]
        self.root = os.path.join(args.work, "%s-%s" % (args.case, program))
        self.prefix = os.path.join(self.root, "prefix")
        self.env = wine_env(self.prefix)
        self.syswow = os.path.join(self.prefix, "drive_c/windows/syswow64")
        self.library = os.path.join(self.syswow, "zint.dll")
        self.built_library = os.path.join(args.bin, "zint.dll")
        self.immutable = False

    def __enter__(self):
        shutil.rmtree(self.root, ignore_errors=True)
        os.makedirs(self.root)
        shutil.copytree(self.args.template, self.prefix, symlinks=True)
        return self

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env, stderr=subprocess.DEVNULL, timeout=60)
        if self.immutable:
            subprocess.run(["chattr", "-i", self.syswow], timeout=30)
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def program(self, default):
        return os.path.join(self.args.bin, self.args.program or default)

    def run(self, program, *program_args, window=None, action="ok"):
        """Runs the program; with window, boxreader waits for that window
        title and acts on it. Gives (exit code, program output, reader output)."""
        reader = None
        if window:
            reader = subprocess.Popen(
                [self.args.wine_run, os.path.join(self.args.bin, "boxreader.exe"), window,
                 str(READER_SECONDS * 1000), action],
                env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                encoding="utf-8", errors="replace")
        try:
            done = subprocess.run([self.args.wine_run, program, *program_args], env=self.env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  timeout=WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            seen = ""
            if reader:
                reader.kill()
                seen = "; boxreader printed %r" % reader.communicate()[0]
            raise CaseFailed("%s did not end in %d s%s"
                             % (os.path.basename(program), WAIT_SECONDS, seen))
        try:
            reader_out = reader.communicate(timeout=WAIT_SECONDS)[0] if reader else ""
        finally:
            if reader and reader.poll() is None:
                reader.kill()
        print("%s exited with %d, printed %r" % (os.path.basename(program), done.returncode, done.stdout))
        if reader:
            expect(reader.returncode == 0, "boxreader found no window %r: %s" % (window, reader_out))
        return done.returncode, done.stdout, reader_out

    def expect_written(self):
        expect(os.path.isfile(self.library), "zint.dll was not written into syswow64")
        expect(same_bytes(self.library, self.built_library), "the written zint.dll differs from the built one")
        expect(not os.path.exists(os.path.join(self.prefix, "drive_c/windows/system32/zint.dll")),
               "zint.dll landed in the 64-bit system folder")


def absent(case):
    code, out, _ = case.run(case.program("provisioning_probe.exe"))
    expect(code == 0, "exit code %d, not 0" % code)
    expect(BODY_MARKER in out, "the start did not go on")
    case.expect_written()


def present_empty(case):
    # The probe without the resource: opening it would fail the start.
    open(case.library, "wb").close()
    code, out, _ = case.run(case.program("provisioning_probe_nores.exe"))
    expect(code == 0, "exit code %d, not 0" % code)
    expect(BODY_MARKER in out, "the start did not go on")
    expect(os.path.getsize(case.library) == 0, "the present zint.dll was changed")


def expect_failed_start(case, program, error_class, message_pattern):
    code, out, box = case.run(program, window=BOX_TITLE, action="ok")
    check_startup_box(case.args, box, error_class, program, message_pattern, "/vcl/core/Classes.cpp:")
    expect(code == 1, "exit code %d, not 1" % code)
    expect(BODY_MARKER not in out, "the body ran after a failed start")


def folder_in_the_way(case):
    os.mkdir(case.library)
    expect_failed_start(case, case.program("provisioning_probe.exe"), "EFCreateError", CREATE_ERROR)
    expect(os.path.isdir(case.library), "the folder zint.dll is gone")


def read_only(case):
    # Root passes over permission bits, so chmod cannot refuse it a write;
    # the immutable flag refuses root too.
    if subprocess.run(["chattr", "+i", case.syswow], stderr=subprocess.DEVNULL).returncode != 0:
        print("the immutable flag is not available here")
        return SKIP
    case.immutable = True
    try:
        open(os.path.join(case.syswow, "probe-write"), "wb").close()
        print("the host could still write into the immutable folder")
        return SKIP
    except OSError:
        pass
    expect_failed_start(case, case.program("provisioning_probe.exe"), "EFCreateError", CREATE_ERROR)
    expect(not os.path.exists(case.library), "zint.dll appeared in a read-only folder")


def no_resource(case):
    expect_failed_start(case, case.program("provisioning_probe_nores.exe"), "EResNotFound",
                        r"Resource ZINT_DLL not found\.")
    expect(not os.path.exists(case.library), "zint.dll was written without a resource")


def new_user_window(case):
    program = case.program("provisioning_probe.exe")
    extra = [] if case.args.program else ["--window"]
    code, _, _ = case.run(program, *extra, window=case.args.window_title, action="close")
    expect(code == 0, "exit code %d, not 0" % code)
    case.expect_written()


def package(case):
    """The ZIP unpacked into a fresh folder (its files are check_package.py's):
    the programs start from there."""
    unpacked = os.path.join(case.root, "unpacked")
    with zipfile.ZipFile(case.args.zip) as archive:
        archive.extractall(unpacked)
    top = os.listdir(unpacked)
    expect(len(top) == 1, "the ZIP does not hold one folder: %r" % top)
    folder = os.path.join(unpacked, top[0])
    for library in ("zint.dll", "zbar.dll"):
        expect(same_bytes(os.path.join(folder, library), os.path.join(case.args.bin, library)),
               "the packed %s differs from the built one" % library)
    code, _, _ = case.run(os.path.join(folder, "mesavia.exe"), window=case.args.window_title,
                          action="close")
    expect(code == 0, "exit code %d, not 0" % code)
    case.expect_written()
    # The sheet program starts from there too, its decoder found beside it:
    # a bad option gets its box and exit code 2, and nothing is written.
    code, _, reader_out = case.run(os.path.join(folder, "mesavia-folha.exe"), "--pagina=A5",
                                   window=SHEET_ERROR_TITLE)
    expect(code == 2, "the sheet program exited with %d, not 2" % code)
    expect('"--pagina=A5"' in (field(reader_out, "text") or ""),
           "the sheet program's box reads %r" % field(reader_out, "text"))


# The main window's fields by their place in its description: the last
# number of the range and the most images a batch may write.
LAST_NUMBER_FIELD = "143,142"
MOST_IMAGES_FIELD = "16,195"
BATCH_IMAGES = 3000
BATCH_STILL_WRITING = "Um lote ainda está sendo gravado nesta pasta; espere o fim e tente de novo."


def batch_and_sheet(case):
    """A real batch of 3,000 images, started by the window's button: the sheet
    program started while it writes refuses (its box, exit code 1, nothing
    written); once it ends, or when it was killed, the folder is read, a
    killed batch's folder of temporary files left in it holding up nothing."""
    folder = os.path.join(case.root, "programa")
    os.makedirs(folder)
    for name in ("mesavia.exe", "zint.dll", "mesavia-folha.exe", "zbar.dll"):
        shutil.copy(os.path.join(case.args.bin, name), folder)
    images = os.path.join(folder, "QRCodes")
    sheet_pdf = os.path.join(folder, "QRCodes.pdf")

    def reader(*arguments):
        return subprocess.run([case.args.wine_run, os.path.join(case.args.bin, "boxreader.exe"),
                               *arguments], env=case.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, encoding="utf-8", errors="replace",
                              timeout=WAIT_SECONDS)

    def run_folders():
        if not os.path.isdir(images):
            return []
        return [n for n in os.listdir(images) if n.startswith("~") and n.endswith(".tmp")]

    def written():
        return len([n for n in os.listdir(images) if n.endswith(".bmp")]) if os.path.isdir(images) else 0

    def wait_for(condition, what):
        for _ in range(WAIT_SECONDS * 10):
            if condition():
                return
            time.sleep(0.1)
        raise CaseFailed("%s: not within %d s" % (what, WAIT_SECONDS))

    def start_batch():
        batch = subprocess.Popen([case.args.wine_run, os.path.join(folder, "mesavia.exe")],
                                 env=case.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        filled = reader(case.args.window_title, str(READER_SECONDS * 1000), "fill",
                        "%s=%d" % (LAST_NUMBER_FIELD, BATCH_IMAGES),
                        "%s=%d" % (MOST_IMAGES_FIELD, BATCH_IMAGES), "Gerar Lote")
        expect(filled.returncode == 0, "the main window was not filled in: %s" % filled.stdout)
        # Keep what the folder holds: the question before the clearing.
        answered = reader("Confirm", str(READER_SECONDS * 1000), "no")
        expect(answered.returncode == 0, "no question before the batch: %s" % answered.stdout)
        return batch

    def sheet(*titles):
        """The sheet program run on the folder, a reader answering each box of
        those titles that shows: its exit code and the boxes' texts (boxreader
        reads them in the system's code page)."""
        readers = [subprocess.Popen([case.args.wine_run,
                                     os.path.join(case.args.bin, "boxreader.exe"), title,
                                     str(READER_SECONDS * 1000), "ok"], env=case.env,
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                    encoding="cp1252", errors="replace")
                   for title in titles]
        try:
            code = subprocess.run([case.args.wine_run, os.path.join(folder, "mesavia-folha.exe"),
                                   "--marcas=sim"], env=case.env, stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL, timeout=WAIT_SECONDS).returncode
            texts = [unescape(field(readers[-1].communicate(timeout=WAIT_SECONDS)[0], "text") or "")]
        finally:
            for r in readers:
                if r.poll() is None:
                    r.kill()
                r.communicate()
        return code, texts[0]

    # A batch killed on its way: its folder of temporary files stays behind.
    killed = start_batch()
    wait_for(lambda: written() >= 300 and run_folders(), "the first batch writing")
    subprocess.run([case.args.wine_run, "taskkill", "/F", "/IM", "mesavia.exe"], env=case.env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=WAIT_SECONDS)
    killed.wait(timeout=WAIT_SECONDS)
    left = run_folders()
    print("killed after %d images, left %r" % (written(), left))
    expect(left and written() < BATCH_IMAGES, "the batch was not killed on its way")

    # A batch writing while the sheet starts.
    batch = start_batch()
    wait_for(lambda: len(run_folders()) > len(left), "the second batch writing")
    code, text = sheet(SHEET_ERROR_TITLE)
    during = written()
    print("the sheet, started while %d images stood, said %r" % (during, text))
    expect(code == 1, "the sheet during the batch exited with %d, not 1" % code)
    expect(text.startswith(BATCH_STILL_WRITING), "the sheet's box reads %r" % text)
    expect(not os.path.exists(sheet_pdf), "a sheet was written during the batch")
    expect(during < BATCH_IMAGES, "the batch had ended before the sheet started")
    wait_for(lambda: run_folders() == left, "the second batch ending")
    expect(written() == BATCH_IMAGES, "the batch wrote %d images" % written())
    closed = reader(case.args.window_title, str(READER_SECONDS * 1000), "close")
    expect(closed.returncode == 0, "the main window stayed open: %s" % closed.stdout)
    batch.wait(timeout=WAIT_SECONDS)

    # The whole folder, the killed batch's folder still in it: the sheet is
    # written and its end box tells the numbers (a box of the PDF viewer that
    # a prefix may lack comes first, and is answered too).
    code, end = sheet(SHEET_ERROR_TITLE, SHEET_TITLE)
    print("the sheet after the batch exited with %d and said %r" % (code, end))
    expect(code == 0, "the sheet after the batch exited with %d, not 0" % code)
    expect(os.path.isfile(sheet_pdf), "no sheet was written after the batch")
    expect("\r\nUnidade 1: atendimentos 1 a %d\r\n" % BATCH_IMAGES in end,
           "the end box does not give the unit's numbers: %r" % end)


CASES = {
    "absent": absent,
    "present-empty": present_empty,
    "folder-in-the-way": folder_in_the_way,
    "read-only": read_only,
    "no-resource": no_resource,
    "new-user-window": new_user_window,
    "package": package,
    "batch-and-sheet": batch_and_sheet,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=["make-template", *CASES])
    parser.add_argument("--template", required=True)
    parser.add_argument("--wine-run")
    parser.add_argument("--bin")
    parser.add_argument("--work")
    parser.add_argument("--program")
    parser.add_argument("--window-title", default="provisioning probe")
    parser.add_argument("--objdump")
    parser.add_argument("--addr2line")
    parser.add_argument("--zip")
    args = parser.parse_args()

    # One X display for the program and boxreader.
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1024x768x24", sys.executable, *sys.argv])

    try:
        if args.case == "make-template":
            make_template(args.template)
            return 0
        with Case(args) as case:
            result = CASES[args.case](case)
        if result == SKIP:
            return SKIP
    except (CaseFailed, subprocess.TimeoutExpired) as failure:
        print("FAILED:", failure)
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())

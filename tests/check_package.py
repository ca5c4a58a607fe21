#!/usr/bin/env python3
"""Checks the ZIP that CPack made against the build that made it.

    check_package.py --zip PACKAGE --build BUILD_DIR --source SOURCE_DIR --deps DEPS_DIR

- its one folder holds the programs, the libraries, LEIAME.txt, the notices
  (licencas/) and zbar.dll's corresponding source (fonte-zbar/);
- every piece that a shipped binary is made of has its notice: the pieces are
  read from the build's own link lines (build.ninja) and the compiler driver's
  expansion of them (-###, which adds the runtime it links), followed through
  the archives and objects the build made down to their sources; a piece of a
  fetched source package is that package's, any other file outside the
  source and build trees is the Debian package's that holds it (dpkg -S);
- fonte-zbar/ holds the tarball as fetched, byte for byte, and our pieces.
"""

import argparse
import glob
import os
import re
import shlex
import subprocess
import sys
import zipfile

# Which notice covers the pieces of a package, and the name it must give.
NOTICES = {
    "zint": ("zint.txt", "zint"),
    "zbar": ("zbar.txt", "zbar"),
    "libharu": ("libharu.txt", "libharu"),
    "libz-mingw-w64-dev": ("zlib.txt", "zlib"),
    "fonts-dejavu-core": ("dejavu-sans.txt", "DejaVu Sans"),
    "mingw-w64-i686-dev": ("mingw-w64.txt", "mingw-w64"),
    "gcc-mingw-w64-i686-posix": ("gcc.txt", "libgcc"),
    "g++-mingw-w64-i686-posix": ("gcc.txt", "libstdc++"),
}
# A piece whose file name says more than its package: winpthreads is
# mingw-w64's, and its notice must name it.
PIECE_NAMES = [(re.compile(r"(lib)?(win)?pthread"), "winpthreads")]

ZBAR_SOURCE = ["ALTERACOES.txt", "CMakeLists.txt", "config.h", "exports.cmake", "iconv.c",
               "iconv.h", "zbar.def"]

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def read_ninja(path):
    """The build edges: output -> (rule, inputs, variables)."""
    edges = {}
    with open(path, encoding="utf-8") as ninja:
        lines = ninja.read().replace("$\n", "").splitlines()
    current = None
    for line in lines:
        if line.startswith("build "):
            head = line[len("build "):].replace("$ ", "\0").replace("$:", "\1")
            outputs, _, rest = head.partition(":")
            words = [w.replace("\0", " ").replace("\1", ":") for w in rest.split()]
            rule, inputs = words[0], [w for w in words[1:] if w not in ("|", "||")]
            # Order-only inputs (after "||") are not part of the output.
            if "||" in words:
                inputs = [w for w in words[1:words.index("||")] if w != "|"]
            current = (rule, inputs, {})
            for output in outputs.split():
                if output != "|":
                    edges[output.replace("\0", " ").replace("\1", ":")] = current
        elif line.startswith("  ") and current and " = " in line:
            name, _, value = line.strip().partition(" = ")
            current[2][name] = value
        else:
            current = None
    return edges


def link_rule_driver(build_dir, rule):
    with open(os.path.join(build_dir, "CMakeFiles", "rules.ninja"), encoding="utf-8") as rules:
        text = rules.read()
    block = text[text.index("rule %s\n" % rule):]
    command = block.split("\n", 2)[1]
    return re.search(r"\S*i686-w64-mingw32-g(?:cc|\+\+)\S*", command).group(0)


def driver_pieces(build_dir, rule, variables):
    """The files the driver links for this link line: the runtime's objects
    and every -l resolved on its search path."""
    driver = link_rule_driver(build_dir, rule)
    words = shlex.split(variables.get("LINK_FLAGS", "")) + shlex.split(variables.get("LINK_LIBRARIES", ""))
    if "SHARED_LIBRARY" in rule:
        words.append("-shared")
    result = subprocess.run([driver, "-###", *words, "-o", "probe.exe"], capture_output=True,
                            text=True, cwd=build_dir)
    link = [line for line in result.stderr.splitlines() if "collect2" in line][-1]
    args = shlex.split(link)
    static = "-Bstatic" in args or "-static" in words
    search = [a[2:] for a in args if a.startswith("-L")]
    pieces = [os.path.normpath(a) for a in args if a.endswith((".o", ".a")) and os.path.isabs(a)]
    for name in (a[2:] for a in args if a.startswith("-l")):
        candidates = ["lib%s.a" % name] if static else ["lib%s.dll.a" % name, "lib%s.a" % name]
        found = [os.path.normpath(os.path.join(d, c)) for c in candidates for d in search
                 if os.path.isfile(os.path.join(d, c))]
        expect(found, "%s: the driver links -l%s, found nowhere on its search path" % (rule, name))
        pieces.extend(found[:1])
    return pieces


def leaves(edges, build_dir, start):
    """The files outside the build's own outputs that `start` is made from."""
    seen, result, stack = set(), set(), [start]
    while stack:
        node = stack.pop()
        if node in seen:
            continue
        seen.add(node)
        if node in edges:
            rule, inputs, variables = edges[node]
            stack.extend(inputs)
            libraries = variables.get("LINK_LIBRARIES", "")
            stack.extend(w for w in shlex.split(libraries) if w.endswith(".a"))
        else:
            result.add(os.path.normpath(os.path.join(build_dir, node)))
    return result


def package_of(path, source_dir, build_dir, deps_dir):
    """The package a piece comes from, None for ours."""
    for ours in (source_dir, build_dir):
        if path.startswith(ours + os.sep) and not path.startswith(deps_dir + os.sep):
            return None
    if path.startswith(deps_dir + os.sep):
        return os.path.relpath(path, deps_dir).split(os.sep)[0]
    owner = subprocess.run(["dpkg", "-S", os.path.realpath(path)], capture_output=True, text=True)
    if owner.returncode != 0:
        owner = subprocess.run(["dpkg", "-S", path], capture_output=True, text=True)
    return owner.stdout.split(":")[0] if owner.returncode == 0 else "(no package: %s)" % path


def main():
    parser = argparse.ArgumentParser()
    for option in ("--zip", "--build", "--source", "--deps"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()
    build_dir, source_dir, deps_dir = (os.path.realpath(p) for p in (args.build, args.source, args.deps))

    with zipfile.ZipFile(args.zip) as archive:
        names = archive.namelist()
        top = {n.split("/")[0] for n in names}
        expect(len(top) == 1, "the ZIP does not hold one folder: %r" % sorted(top))
        root = sorted(top)[0] + "/"
        files = {n[len(root):]: n for n in names if not n.endswith("/")}
        read = lambda name: archive.read(files[name])  # noqa: E731
        toplevel = sorted({f.split("/")[0] for f in files})
        expect(toplevel == ["LEIAME.txt", "fonte-zbar", "licencas", "mesavia-folha.exe", "mesavia.exe",
                            "zbar.dll", "zint.dll"], "the folder holds %r" % toplevel)

        # Notepad shows the Portuguese texts right in every Windows version
        # only as UTF-8 with a byte order mark and CRLF line ends.
        texts = ["LEIAME.txt", "fonte-zbar/ALTERACOES.txt"] + [f for f in files if f.startswith("licencas/")]
        for name in texts:
            text = read(name)
            expect(text.startswith(b"\xef\xbb\xbf"), "%s has no UTF-8 byte order mark" % name)
            expect(text.count(b"\n") == text.count(b"\r\n") > 0, "%s has bare line feeds" % name)
            text.decode("utf-8")
        readme = read("LEIAME.txt").decode("utf-8-sig").replace("\r\n", "\n")

        edges = read_ninja(os.path.join(build_dir, "build.ninja"))
        binaries = [f for f in files if f.endswith((".exe", ".dll"))]
        for binary in binaries:
            output = "bin/" + binary
            expect(output in edges, "no link line of %s in build.ninja" % binary)
            if output not in edges:
                continue
            rule, _, variables = edges[output]
            pieces = leaves(edges, build_dir, output) | set(driver_pieces(build_dir, rule, variables))
            for piece in sorted(pieces):
                package = package_of(piece, source_dir, build_dir, deps_dir)
                if package is None:
                    continue
                if package not in NOTICES:
                    expect(False, "%s is made with %s (%s), which has no notice in the ZIP"
                           % (binary, piece, package))
                    continue
                notice, library = NOTICES[package]
                names_needed = [library] + [n for pattern, n in PIECE_NAMES
                                            if pattern.match(os.path.basename(piece))]
                path = "licencas/" + notice
                if path not in files:
                    expect(False, "%s is made with %s (%s), and licencas/%s is missing"
                           % (binary, piece, package, notice))
                    continue
                text = read(path).decode("utf-8-sig").replace("\r\n", "\n")
                for name in names_needed:
                    expect(name in text.split("\n\n")[0],
                           "licencas/%s does not name %s (in %s: %s)" % (notice, name, binary, piece))
                expect(notice in readme, "LEIAME.txt does not name licencas/%s" % notice)

        expect(b"LESSER GENERAL PUBLIC LICENSE" in read("licencas/zbar.txt"), "zbar.txt has no LGPL")

        # zbar.dll's corresponding source: the tarball as fetched and our pieces.
        tarballs = glob.glob(os.path.join(deps_dir, "zbar", "zbar_*.orig.tar.*"))
        expect(len(tarballs) == 1, "not one zbar tarball fetched: %r" % tarballs)
        for tarball in tarballs:
            name = "fonte-zbar/" + os.path.basename(tarball)
            with open(tarball, "rb") as fetched:
                expect(name in files and read(name) == fetched.read(),
                       "%s is not the fetched tarball" % name)
        for name in ZBAR_SOURCE:
            expect("fonte-zbar/" + name in files, "fonte-zbar/%s is missing" % name)
        for name in ("iconv.c", "iconv.h", "CMakeLists.txt", "exports.cmake"):
            with open(os.path.join(source_dir, "third_party", "zbar", name), "rb") as ours:
                expect(read("fonte-zbar/" + name) == ours.read(), "fonte-zbar/%s is not ours" % name)

    for failure in failures:
        print(failure)
    print("%d binaries checked, %d failures" % (len(binaries), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

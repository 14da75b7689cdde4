#!/usr/bin/python3
"""Builds the game's data folder from the committed sources in data/src.

    /usr/bin/python3 data/tools/build_content.py --out build/data
    /usr/bin/python3 data/tools/build_content.py --out build/data --write-hashes data/content.sha256
    /usr/bin/python3 data/tools/build_content.py --out /tmp/x --no-cache --check data/content.sha256

What it makes (each source table says more):
  files/        copied as they are (INI, .xni, Lua; Lua is syntax-checked with luac5.1)
  pictures.tsv  SVG templates in art/ rendered by rsvg-convert, joined into strips by Pillow
  sounds.tsv    effects synthesised by sox; an ".mp3" output is then encoded by lame
  music.tsv     tunes: note lists in music/ rendered by notesynth.py, encoded by lame
  fonts.tsv     fonts copied from Debian packages, with their copyright files
  season/       the season generator: level scripts, score tables, the floor's
                sprite definitions and pictures, the daters' voices (espeak-ng, lame)

Beside the content the pack holds its own lists: "pack-manifest.tsv" (copied
from data/pack-manifest.tsv: every file the code names, which the game's
--check-data checker reads), "pack-provenance.tsv" (each output with the
recipe or Debian package that made it) and "content.sha256" (the committed
hash list, copied in; it is not a line of itself, so the checker can name
every file whose bytes differ from it).

The same sources on the same Debian release give the same bytes: fixed sizes,
PNGs without time chunks, sox -R -D, sorted lists, no clock and no randomness.
Every output is cached under a key made of its recipe, its inputs and the tool
versions (in OUT.cache/ beside the output folder), so a rebuild only redoes
what changed. The hash list (sha256sum format, sorted by path) lets CI prove
that a clean rebuild gives the committed bytes:
    cd build/data && sha256sum -c ../../data/content.sha256
"""

import argparse
import ast
import concurrent.futures
import hashlib
import io
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from PIL import Image, __version__ as PILLOW_VERSION

sys.path.insert(0, str(Path(__file__).resolve().parent))
import notesynth  # noqa: E402

DATA = Path(__file__).resolve().parent.parent
SRC = DATA / "src"
MARKER = ".heartline-content"
# Bump to rebuild every cached output after a change of this script's output.
RECIPE_VERSION = "1"
MANIFEST = "pack-manifest.tsv"
PROVENANCE = "pack-provenance.tsv"
HASH_LIST = "content.sha256"


class ContentError(Exception):
    pass


# ---------------------------------------------------------------------------
# Tables


def read_table(name, columns):
    """Rows of a tab-separated table: comment lines start with "#", blank lines are skipped."""
    path = SRC / name
    rows = []
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        cells = line.split("\t")
        if len(cells) < columns[0] or len(cells) > columns[1]:
            raise ContentError(f"{name}:{number}: expected {columns[0]} to {columns[1]} tab-separated columns")
        rows.append((number, [c.strip() for c in cells] + [""] * (columns[1] - len(cells))))
    return rows


def parse_parameters(text, where):
    """'a=1; b@1=2' -> [(name, frame or None, value)]."""
    out = []
    for item in text.split(";"):
        item = item.strip()
        if not item:
            continue
        if "=" not in item:
            raise ContentError(f"{where}: parameter '{item}' needs name=value")
        name, value = (s.strip() for s in item.split("=", 1))
        frame = None
        if "@" in name:
            name, index = name.split("@", 1)
            if not index.isdigit():
                raise ContentError(f"{where}: '{name}@{index}' needs a frame number")
            frame = int(index)
        out.append((name, frame, value))
    return out


def frame_parameters(parameters, sets, frame, where):
    """The values for one frame: a set first (use=NAME), then the row's own; @N entries win."""
    expanded = []
    for name, index, value in parameters:
        if name == "use":
            if value not in sets:
                raise ContentError(f"{where}: no set named '{value}'")
            expanded.extend(sets[value])
        else:
            expanded.append((name, index, value))
    values = {}
    for name, index, value in expanded:
        if index is None:
            values[name] = value
    for name, index, value in expanded:
        if index == frame:
            values[name] = value
    return values


# ---------------------------------------------------------------------------
# Templates: {{name}} or {{arithmetic}}


def format_number(value):
    if abs(value - round(value)) < 1e-9:
        return str(int(round(value)))
    return f"{value:.4f}".rstrip("0").rstrip(".")


def evaluate(expression, values, where):
    numbers = {}
    for name, value in values.items():
        try:
            numbers[name] = float(value)
        except ValueError:
            pass

    def walk(node):
        if isinstance(node, ast.Expression):
            return walk(node.body)
        if isinstance(node, ast.Constant) and isinstance(node.value, (int, float)):
            return float(node.value)
        if isinstance(node, ast.Name):
            if node.id not in numbers:
                raise ContentError(f"{where}: '{node.id}' is not a number in {{{{{expression}}}}}")
            return numbers[node.id]
        if isinstance(node, ast.UnaryOp) and isinstance(node.op, (ast.USub, ast.UAdd)):
            operand = walk(node.operand)
            return -operand if isinstance(node.op, ast.USub) else operand
        if isinstance(node, ast.BinOp) and isinstance(node.op, (ast.Add, ast.Sub, ast.Mult, ast.Div)):
            left, right = walk(node.left), walk(node.right)
            if isinstance(node.op, ast.Add):
                return left + right
            if isinstance(node.op, ast.Sub):
                return left - right
            if isinstance(node.op, ast.Mult):
                return left * right
            if right == 0:
                raise ContentError(f"{where}: division by zero in {{{{{expression}}}}}")
            return left / right
        raise ContentError(f"{where}: cannot evaluate {{{{{expression}}}}}")

    try:
        tree = ast.parse(expression, mode="eval")
    except SyntaxError:
        raise ContentError(f"{where}: cannot read {{{{{expression}}}}}") from None
    return format_number(walk(tree))


def xml_escape(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;").replace('"', "&quot;")


def fill_template(template, values, where):
    out = []
    position = 0
    while True:
        start = template.find("{{", position)
        if start < 0:
            out.append(template[position:])
            return "".join(out)
        end = template.find("}}", start)
        if end < 0:
            raise ContentError(f"{where}: unclosed {{{{ in the template")
        out.append(template[position:start])
        expression = template[start + 2 : end].strip()
        if expression in values:
            out.append(xml_escape(values[expression]))
        elif expression.isidentifier():
            raise ContentError(f"{where}: the template asks for '{expression}', which is not given")
        else:
            out.append(evaluate(expression, values, where))
        position = end + 2


# ---------------------------------------------------------------------------
# Jobs: one output file each


def digest(*parts):
    h = hashlib.sha256()
    for part in parts:
        data = part if isinstance(part, bytes) else str(part).encode("utf-8")
        h.update(len(data).to_bytes(8, "little"))
        h.update(data)
    return h.hexdigest()


class Job:
    def __init__(self, output, key, make, source, check=None):
        self.output = output  # path inside the data folder, "/" separators
        self.key = key  # cache key
        self.make = make  # () -> bytes
        self.source = source  # what made it, for the provenance list: a recipe row or a Debian package
        self.check = check  # optional (Path) -> None, run on a fresh output


def run(command, stdin=None):
    try:
        result = subprocess.run(command, input=stdin, capture_output=True, check=False)
    except FileNotFoundError:
        raise ContentError(f"'{command[0]}' is not installed (scripts/install-deps.sh installs it)") from None
    if result.returncode != 0:
        raise ContentError(f"{' '.join(command)} failed: {result.stderr.decode('utf-8', 'replace').strip()}")
    return result.stdout


def tool_version(command):
    try:
        return subprocess.run(command, capture_output=True, check=False).stdout.decode("utf-8", "replace").strip()
    except FileNotFoundError:
        return "missing"


def picture_jobs(salt):
    rows = [(f"pictures.tsv:{number}", cells) for number, cells in read_table("pictures.tsv", (3, 6))]
    rows += [(f"season.pictures() '{row[0]}'", [str(c) for c in row]) for row in season().pictures()]
    sets = {}
    jobs = []
    for where, cells in rows:
        if cells[0] == "set":
            sets[cells[1]] = parse_parameters(cells[2], where)
            continue
        output, template_name, width, height, frames, parameters = cells
        try:
            width, height, frames = int(width), int(height), int(frames)
        except ValueError:
            raise ContentError(f"{where}: width, height and frames must be whole numbers") from None
        if width < 1 or height < 1 or not 1 <= frames <= 256:
            raise ContentError(f"{where}: width and height must be positive and frames 1 to 256")
        template_path = SRC / "art" / template_name
        if not template_path.is_file():
            raise ContentError(f"{where}: no template art/{template_name}")
        template = template_path.read_text(encoding="utf-8")
        parsed = parse_parameters(parameters, where)
        svgs = []
        for frame in range(frames):
            values = frame_parameters(parsed, sets, frame, where)
            values.update({"w": str(width), "h": str(height), "frame": str(frame), "frames": str(frames)})
            svgs.append(fill_template(template, values, where).encode("utf-8"))
        # Layers drawn over each frame: "layerN=TEMPLATE X Y W H" (N from 1),
        # filled with the frame's values; one drawing serves several pictures.
        layers = []
        for frame in range(frames):
            values = frame_parameters(parsed, sets, frame, where)
            values.update({"w": str(width), "h": str(height), "frame": str(frame), "frames": str(frames)})
            drawn = []
            for n in range(1, 10):
                layer = values.get(f"layer{n}")
                if not layer:
                    break
                words = layer.split()
                if len(words) != 5 or not all(w.lstrip("-").isdigit() for w in words[1:]):
                    raise ContentError(f"{where}: layer{n} needs TEMPLATE X Y W H")
                layer_path = SRC / "art" / words[0]
                if not layer_path.is_file():
                    raise ContentError(f"{where}: no template art/{words[0]}")
                x, y, lw, lh = (int(w) for w in words[1:])
                layer_values = dict(values, w=str(lw), h=str(lh))
                svg = fill_template(layer_path.read_text(encoding="utf-8"), layer_values, where).encode("utf-8")
                drawn.append((x, y, lw, lh, svg))
            layers.append(drawn)
        tga = output.lower().endswith(".tga")

        def render(svg, width, height):
            png = run(["rsvg-convert", "-w", str(width), "-h", str(height), "-f", "png"], stdin=svg)
            with Image.open(io.BytesIO(png)) as picture:
                return picture.convert("RGBA")

        def make(svgs=svgs, width=width, height=height, tga=tga, layers=layers):
            strip = Image.new("RGBA", (width * len(svgs), height), (0, 0, 0, 0))
            for index, svg in enumerate(svgs):
                frame = render(svg, width, height)
                for x, y, lw, lh, layer in layers[index]:
                    overlay = Image.new("RGBA", (width, height), (0, 0, 0, 0))
                    overlay.paste(render(layer, lw, lh), (x, y))
                    frame = Image.alpha_composite(frame, overlay)
                strip.paste(frame, (index * width, 0))
            buffer = io.BytesIO()
            if tga:
                strip.save(buffer, format="TGA", orientation=1)
            else:
                strip.save(buffer, format="PNG")
            return buffer.getvalue()

        table = "season" if where.startswith("season") else "pictures.tsv"
        source = f"{table}: art/{template_name} {width}x{height}, {frames} frame{'s' if frames > 1 else ''}"
        layer_parts = [part for drawn in layers for layer in drawn for part in layer]
        jobs.append(Job(output, digest(salt, "picture", output, width, height, tga, *svgs, *layer_parts), make, source))
    return jobs


# MP3: fixed options, so the same WAV gives the same bytes (mono, 96 kbit/s).
LAME = ["lame", "--quiet", "-m", "m", "-b", "96"]


def encode_mp3(wav):
    with tempfile.TemporaryDirectory() as folder:
        source, target = os.path.join(folder, "in.wav"), os.path.join(folder, "out.mp3")
        Path(source).write_bytes(wav)
        run(LAME + [source, target])
        return Path(target).read_bytes()


def sound_jobs(salt):
    jobs = []
    for number, cells in read_table("sounds.tsv", (2, 2)):
        output, effects = cells
        arguments = shlex.split(effects)
        mp3 = output.lower().endswith(".mp3")

        def make(arguments=arguments, mp3=mp3):
            with tempfile.TemporaryDirectory() as folder:
                path = os.path.join(folder, "out.wav")
                run(["sox", "-R", "-D", "-n", "-r", "22050", "-b", "16", "-c", "1", path] + arguments)
                wav = Path(path).read_bytes()
            return encode_mp3(wav) if mp3 else wav

        source = "sounds.tsv: sox " + effects + (" | " + " ".join(LAME) if mp3 else "")
        jobs.append(Job(output, digest(salt, "sound", output, mp3, *arguments), make, source))
    return jobs


def music_jobs(salt):
    jobs = []
    for number, cells in read_table("music.tsv", (2, 2)):
        output, notes = cells
        path = SRC / "music" / notes
        if not path.is_file():
            raise ContentError(f"music.tsv:{number}: no note list music/{notes}")
        text = path.read_text(encoding="utf-8")
        try:
            notesynth.parse(text)
        except notesynth.NoteError as error:
            raise ContentError(f"music/{notes}: {error}") from None
        if not output.lower().endswith((".mp3", ".wav")):
            raise ContentError(f"music.tsv:{number}: '{output}' must end in .mp3 or .wav")

        def make(text=text, output=output):
            wav = notesynth.wav_bytes(notesynth.render(text))
            return encode_mp3(wav) if output.lower().endswith(".mp3") else wav

        source = f"music.tsv: notesynth.py music/{notes}" + (" | " + " ".join(LAME) if output.endswith(".mp3") else "")
        jobs.append(Job(output, digest(salt, "music", output, text), make, source))
    return jobs


def season():
    """The season generator, data/src/season/season.py."""
    # Imported once from its own folder, as notesynth is from this one.
    if str(SRC / "season") not in sys.path:
        sys.path.insert(0, str(SRC / "season"))
    import season as generator  # noqa: E402

    return generator


def season_jobs(salt):
    generator = season()
    jobs = []
    for output, data in generator.files():
        check = lua_check if output.endswith(".lua") else None
        jobs.append(Job(output, digest(salt, "season", output, data), lambda data=data: data, "season: " + output, check))
    for output, voice, pitch, line in generator.voices():

        def make(voice=voice, pitch=pitch, line=line):
            with tempfile.TemporaryDirectory() as folder:
                spoken, shaped, mp3 = (os.path.join(folder, n) for n in ("spoken.wav", "shaped.wav", "out.mp3"))
                run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", "150", "-w", spoken, line])
                run(["sox", "-R", "-D", spoken, "-r", "22050", "-b", "16", "-c", "1", shaped, "norm", "-3"])
                run(LAME + [shaped, mp3])
                return Path(mp3).read_bytes()

        key = digest(salt, "voice", output, voice, pitch, line)
        jobs.append(Job(output, key, make, f"season: espeak-ng -v {voice} -p {pitch} \"{line}\", lame"))
    return jobs


def font_jobs(salt):
    jobs = []
    copyrights = {}
    outputs = {}
    for number, cells in read_table("fonts.tsv", (3, 3)):
        output, source, package = cells
        folder = output.rsplit("/", 1)[0] if "/" in output else ""
        source_path = Path(source)
        licence = Path("/usr/share/doc") / package / "copyright"
        for needed in (source_path, licence):
            if not needed.is_file():
                raise ContentError(f"fonts.tsv:{number}: {needed} is missing (install the package {package})")
        outputs[output] = (source_path, f"debian:{package} {source_path}")
        copyrights[(folder + "/" if folder else "") + package + ".copyright"] = (licence, f"debian:{package} {licence}")
    for output, (path, source) in list(outputs.items()) + list(copyrights.items()):
        data = path.read_bytes()
        jobs.append(Job(output, digest(salt, "copy", output, data), lambda data=data: data, source))
    return jobs


def lua_check(path):
    run(["luac5.1", "-p", str(path)])


def file_jobs(salt):
    root = SRC / "files"
    jobs = []
    for path in sorted(p for p in root.rglob("*") if p.is_file()):
        output = path.relative_to(root).as_posix()
        data = path.read_bytes()
        check = lua_check if output.endswith(".lua") else None
        jobs.append(Job(output, digest(salt, "copy", output, data), lambda data=data: data, f"files/{output}", check))
    return jobs


def list_jobs(salt, content):
    """The pack's own lists that are built: the manifest and the provenance of everything."""
    manifest = (DATA / MANIFEST).read_bytes()
    jobs = [Job(MANIFEST, digest(salt, "copy", MANIFEST, manifest), lambda: manifest, f"data/{MANIFEST}")]
    rows = sorted([(job.output, job.source) for job in content + jobs])
    text = "# Each file of the pack and what made it: a row of data/src or a Debian package.\n"
    text += "".join(f"{output}\t{source}\n" for output, source in rows)
    data = text.encode("utf-8")
    jobs.append(Job(PROVENANCE, digest(salt, "copy", PROVENANCE, data), lambda: data, "data/tools/build_content.py"))
    return jobs


def all_jobs():
    salt = digest(
        RECIPE_VERSION,
        Path(__file__).read_bytes(),
        tool_version(["rsvg-convert", "--version"]),
        tool_version(["sox", "--version"]),
        tool_version(["lame", "--version"]),
        tool_version(["espeak-ng", "--version"]),
        (Path(__file__).resolve().parent / "notesynth.py").read_bytes(),
        PILLOW_VERSION,
        # Text in pictures is set in these fonts.
        *[p.read_bytes() for p in sorted(Path("/usr/share/fonts/truetype/dejavu").glob("DejaVuSans*.ttf"))],
    )
    jobs = file_jobs(salt) + season_jobs(salt) + picture_jobs(salt) + sound_jobs(salt) + music_jobs(salt)
    jobs += font_jobs(salt)
    for job in jobs:
        if job.output.lower() in (MANIFEST.lower(), PROVENANCE.lower(), HASH_LIST.lower()):
            raise ContentError(f"'{job.output}' is a name the pack's own lists use")
    jobs += list_jobs(salt, jobs)
    seen = {}
    for job in jobs:
        folded = job.output.lower()
        if folded in seen:
            raise ContentError(f"'{job.output}' and '{seen[folded]}' differ only by case (or repeat)")
        if job.output.startswith("/") or ".." in job.output.split("/") or job.output.split("/")[-1].startswith("."):
            raise ContentError(f"'{job.output}' is not a plain path inside the data folder")
        seen[folded] = job.output
    return sorted(jobs, key=lambda j: j.output)


# ---------------------------------------------------------------------------
# Building


def write_atomic(path, data):
    path.parent.mkdir(parents=True, exist_ok=True)
    handle, temporary = tempfile.mkstemp(dir=path.parent, prefix=".tmp-")
    try:
        with os.fdopen(handle, "wb") as f:
            f.write(data)
        os.replace(temporary, path)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise


def prepare_output(out):
    if out.exists() and not out.is_dir():
        raise ContentError(f"{out} exists and is not a folder")
    if out.is_dir() and any(out.iterdir()) and not (out / MARKER).is_file():
        # Stale files are deleted below: never do that to a folder this tool did not make.
        raise ContentError(f"{out} is not empty and was not made by this tool; choose another --out")
    out.mkdir(parents=True, exist_ok=True)
    (out / MARKER).write_text("Built by data/tools/build_content.py; rebuilt files replace these.\n")


def build(out, cache, jobs, workers):
    prepare_output(out)
    made = 0

    def one(job):
        target = out / job.output
        cached = cache / job.key[:2] / job.key if cache else None
        if cached and cached.is_file():
            data = cached.read_bytes()
            fresh = False
        else:
            data = job.make()
            fresh = True
        if not (target.is_file() and target.read_bytes() == data):
            write_atomic(target, data)
        if fresh:
            # Only checked outputs enter the cache.
            if job.check:
                job.check(target)
            if cached:
                write_atomic(cached, data)
        return fresh

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        for fresh in pool.map(one, jobs):
            made += fresh

    # Whatever no recipe makes any more goes.
    wanted = {job.output for job in jobs}
    for path in sorted(out.rglob("*"), reverse=True):
        relative = path.relative_to(out).as_posix()
        if path.is_file() and relative not in wanted and relative not in (MARKER, HASH_LIST):
            path.unlink()
        elif path.is_dir() and not any(path.iterdir()):
            path.rmdir()
    return made


def hash_list(out, jobs):
    lines = []
    for job in jobs:
        data = (out / job.output).read_bytes()
        lines.append(f"{hashlib.sha256(data).hexdigest()}  {job.output}\n")
    return "".join(lines)


def compare(expected_text, actual_text):
    def parse(text):
        entries = {}
        for line in text.splitlines():
            if line.strip():
                hash_value, _, path = line.partition("  ")
                entries[path] = hash_value
        return entries

    expected, actual = parse(expected_text), parse(actual_text)
    problems = []
    for path in sorted(set(expected) | set(actual)):
        if path not in actual:
            problems.append(f"missing:    {path}")
        elif path not in expected:
            problems.append(f"unexpected: {path}")
        elif expected[path] != actual[path]:
            problems.append(f"differs:    {path}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--out", required=True, type=Path, help="the data folder to write")
    parser.add_argument("--cache", type=Path, help="cache folder (default: OUT.cache beside OUT)")
    parser.add_argument("--no-cache", action="store_true", help="make every file afresh")
    parser.add_argument("--write-hashes", type=Path, help="write the hash list of the result to this file")
    parser.add_argument("--check", type=Path, help="fail unless the result matches this hash list")
    parser.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 2))
    parser.add_argument("--quiet", action="store_true")
    arguments = parser.parse_args()

    started = time.monotonic()
    out = arguments.out.resolve()
    cache = None if arguments.no_cache else (arguments.cache or out.parent / (out.name + ".cache")).resolve()
    try:
        jobs = all_jobs()
        made = build(out, cache, jobs, max(1, arguments.jobs))
        hashes = hash_list(out, jobs)
        if arguments.write_hashes:
            write_atomic(arguments.write_hashes.resolve(), hashes.encode("utf-8"))
        # The committed list travels with the pack, so the pack can be
        # checked against it wherever it is copied.
        committed = DATA / HASH_LIST
        write_atomic(out / HASH_LIST, committed.read_bytes() if committed.is_file() else b"")
        if arguments.check:
            problems = compare(arguments.check.read_text(encoding="utf-8"), hashes)
            if problems:
                print(f"content: {out} does not match {arguments.check}:", file=sys.stderr)
                for line in problems:
                    print("  " + line, file=sys.stderr)
                return 1
    except ContentError as error:
        print(f"content: {error}", file=sys.stderr)
        return 1
    if not arguments.quiet:
        seconds = time.monotonic() - started
        print(f"content: {len(jobs)} files in {out} ({made} made, {len(jobs) - made} cached) in {seconds:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())

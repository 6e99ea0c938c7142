#!/usr/bin/python3
"""Makes ui/fonts/VelloxSymbols.woff2, the font of the symbols the user interface draws beyond what
the IBM Plex faces hold, listed in ui/fonts/symbols.txt.

The glyphs come from Debian's Noto fonts (fonts-noto-core, fonts-noto-mono; SIL Open Font License
1.1): each symbol from the first of SOURCES that has it. The licence goes beside the font as
ui/fonts/VelloxSymbols-OFL.txt. Needs apt-get and dpkg-deb, and python3-fonttools with
python3-brotli (Debian packages); run it again after changing symbols.txt.
"""

import subprocess
import sys
import tempfile
from pathlib import Path

from fontTools import subset
from fontTools.merge import Merger
from fontTools.ttLib import TTFont

PACKAGES = ["fonts-noto-core=20201225-1", "fonts-noto-mono=20201225-1"]
FONT_DIR = "usr/share/fonts/truetype/noto"
SOURCES = [
    "NotoSansSymbols2-Regular.ttf",
    "NotoSansSymbols-Regular.ttf",
    "NotoSansMath-Regular.ttf",
    "NotoSansMono-Regular.ttf",
]
FAMILY = "Vellox Symbols"
OUT = Path(__file__).resolve().parent.parent / "ui" / "fonts"


def listed_symbols() -> list[int]:
    """The code points of symbols.txt: lines that start with U+XXXX; '#' starts a comment."""
    codes = []
    for line in (OUT / "symbols.txt").read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            codes.append(int(line.split()[0].removeprefix("U+"), 16))
    return codes


def unpack_packages(into: Path) -> Path:
    apt = ["apt-get", "-o", "APT::Sandbox::User=root", "download", *PACKAGES]
    subprocess.run(apt, cwd=into, check=True, stdout=subprocess.DEVNULL)
    root = into / "root"
    for deb in sorted(into.glob("*.deb")):
        subprocess.run(["dpkg-deb", "-x", str(deb), str(root)], check=True)
    return root


def ofl_text(root: Path) -> str:
    """The copyright lines of the fonts and the licence's full text, from the package's copyright file."""
    lines = (root / "usr/share/doc/fonts-noto-core/copyright").read_text(encoding="utf-8").splitlines()
    # The licence's text is the last paragraph that names it; earlier ones only grant it.
    start = len(lines) - 1 - lines[::-1].index("License: OFL-1.1")
    body = []
    for line in lines[start + 1 :]:
        if not line.startswith(" "):
            break
        body.append("" if line.strip() == "." else line[1:])
    head = "Noto fonts: Copyright 2010, 2012-2020 Google Inc.; 2015-2020 Google LLC.\n"
    head += "This Font Software is licensed under the SIL Open Font License, Version 1.1.\n\n"
    return head + "\n".join(body) + "\n"


def subset_of(source: Path, codes: list[int], out: Path) -> Path:
    options = subset.Options()
    options.layout_features = []
    options.hinting = False
    options.name_IDs = ["*"]
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "MATH", "BASE"]
    # Time stamps stay those of the source, so the same list makes the same file.
    font = TTFont(source, recalcTimestamp=False)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=codes)
    subsetter.subset(font)
    font.save(out)
    return out


def rename(font: TTFont) -> None:
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            record.string = FAMILY
        elif record.nameID == 4:
            record.string = f"{FAMILY} Regular"
        elif record.nameID == 6:
            record.string = FAMILY.replace(" ", "") + "-Regular"
        elif record.nameID == 3:
            record.string = f"{FAMILY} (subset of Noto Sans Symbols 2, Symbols, Math, Mono)"


def main() -> int:
    codes = listed_symbols()
    with tempfile.TemporaryDirectory() as tmp:
        work = Path(tmp)
        root = unpack_packages(work)
        fonts = [(name, TTFont(root / FONT_DIR / name)) for name in SOURCES]
        chosen: dict[str, list[int]] = {name: [] for name in SOURCES}
        for code in codes:
            source = next((name for name, font in fonts if code in font.getBestCmap()), None)
            if source is None:
                print(f"no source font has U+{code:04X}", file=sys.stderr)
                return 1
            chosen[source].append(code)
        parts = [
            subset_of(root / FONT_DIR / name, chosen[name], work / f"part-{i}.ttf")
            for i, name in enumerate(SOURCES)
            if chosen[name]
        ]
        merged = Merger().merge([str(p) for p in parts])
        # The merge stamps its own time; the first source's stamps keep the file the same on every run.
        merged.recalcTimestamp = False
        first = TTFont(parts[0])["head"]
        merged["head"].created, merged["head"].modified = first.created, first.modified
        rename(merged)
        merged.flavor = "woff2"
        merged.save(OUT / "VelloxSymbols.woff2")
        (OUT / "VelloxSymbols-OFL.txt").write_text(ofl_text(root), encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())

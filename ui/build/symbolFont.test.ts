// @vitest-environment node
// Every character the interface draws has a glyph in the fonts it serves: the Plex faces, or the
// symbols font made from ui/fonts/symbols.txt. A symbol added to the sources without a glyph would
// show as an empty box on a machine whose own fonts lack it.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { describe, expect, it } from "vitest";
import { FONT_FILES, SYMBOL_FONT_DIR } from "./fontFiles";
import { uiCharacters } from "./uiText";
import { woff2CodePoints } from "./woff2Cmap";

const UI = fileURLToPath(new URL("..", import.meta.url));
const require = createRequire(import.meta.url);
const packageFile = (pkg: string, file: string) => join(dirname(require.resolve(`${pkg}/package.json`)), "files", file);
const codePoints = (path: string) => woff2CodePoints(readFileSync(path));
const show = (code: number) => `U+${code.toString(16).toUpperCase().padStart(4, "0")} ${String.fromCodePoint(code)}`;

/** What every upright regular Plex face holds: text may be drawn in either family. */
function plexCodePoints(): Set<number> {
  const family = (prefix: string) => {
    const codes = new Set<number>();
    for (const [name, [pkg, file]] of Object.entries(FONT_FILES)) {
      if (name.startsWith(prefix)) for (const code of codePoints(packageFile(pkg, file))) codes.add(code);
    }
    return codes;
  };
  const mono = family("IBMPlexMono-400-");
  return new Set([...family("IBMPlexSans-var-latin")].filter((code) => mono.has(code)));
}

function listedSymbols(): number[] {
  return readFileSync(join(SYMBOL_FONT_DIR, "symbols.txt"), "utf8")
    .split("\n")
    .map((line) => line.split("#")[0].trim())
    .filter(Boolean)
    .map((line) => parseInt(line.split(" ")[0].slice(2), 16));
}

describe("the symbols font", () => {
  it("has a glyph for every character of the interface's texts that the Plex faces lack", () => {
    const plex = plexCodePoints();
    const symbols = codePoints(join(SYMBOL_FONT_DIR, "VelloxSymbols.woff2"));
    const missing = [...uiCharacters(UI)]
      .filter(([code]) => !plex.has(code) && !symbols.has(code))
      .map(([code, files]) => `${show(code)} in ${files.join(", ")}`);
    // Add each to ui/fonts/symbols.txt and run scripts/make-symbol-font.py.
    expect(missing).toEqual([]);
  }, 60_000);

  it("holds exactly the symbols its list names, none of which Plex has", () => {
    const listed = listedSymbols();
    const held = codePoints(join(SYMBOL_FONT_DIR, "VelloxSymbols.woff2"));
    expect([...held].sort((a, b) => a - b).map(show)).toEqual([...listed].sort((a, b) => a - b).map(show));
    const plex = plexCodePoints();
    expect(listed.filter((code) => plex.has(code)).map(show)).toEqual([]);
  });
});

describe("the characters of the interface's texts", () => {
  it("are read from literals and markup, not from comments", () => {
    const chars = uiCharacters(UI);
    // ⏺ is drawn by the vault tree; ↔ only appears in a comment of the CRC tool.
    expect(chars.get(0x23fa)).toEqual(["vault/VaultTreeRow.tsx"]);
    expect(chars.has(0x2194)).toBe(false);
  }, 60_000);
});

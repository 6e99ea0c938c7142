// The font files the stylesheet names under "/fonts/", taken from the npm font packages and from
// ui/fonts/ (the symbols font, made by scripts/make-symbol-font.py), and the plugin that puts them
// with their licence texts into the production build.
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

const require = createRequire(import.meta.url);
const packageDir = (name: string) => dirname(require.resolve(`${name}/package.json`));

const SANS = "@fontsource-variable/ibm-plex-sans";
const MONO = "@fontsource/ibm-plex-mono";

/** Served name → [package, file inside its "files" folder]. */
export const FONT_FILES: Readonly<Record<string, readonly [string, string]>> = {
  "IBMPlexSans-var-latin.woff2": [SANS, "ibm-plex-sans-latin-wght-normal.woff2"],
  "IBMPlexSans-var-latin-ext.woff2": [SANS, "ibm-plex-sans-latin-ext-wght-normal.woff2"],
  "IBMPlexSans-var-italic-latin.woff2": [SANS, "ibm-plex-sans-latin-wght-italic.woff2"],
  "IBMPlexSans-var-italic-latin-ext.woff2": [SANS, "ibm-plex-sans-latin-ext-wght-italic.woff2"],
  ...Object.fromEntries(
    (["400", "400i", "500", "700", "700i"] as const).flatMap((face) =>
      (["latin", "latin-ext"] as const).map((subset) => [
        `IBMPlexMono-${face}-${subset}.woff2`,
        [MONO, `ibm-plex-mono-${subset}-${face.slice(0, 3)}-${face.endsWith("i") ? "italic" : "normal"}.woff2`],
      ]),
    ),
  ),
};

/** The symbols the Plex faces lack, and their licence, kept in this repository. */
export const SYMBOL_FONT_DIR = fileURLToPath(new URL("../fonts/", import.meta.url));
const SYMBOL_FILES = ["VelloxSymbols.woff2", "VelloxSymbols-OFL.txt"];

/** Emits every font, "OFL.txt" and the symbols font's licence under "fonts/" in the build output. */
export function fontFiles(): Plugin {
  return {
    name: "vellox-font-files",
    apply: "build",
    generateBundle() {
      for (const [name, [pkg, file]] of Object.entries(FONT_FILES)) {
        this.emitFile({ type: "asset", fileName: `fonts/${name}`, source: readFileSync(join(packageDir(pkg), "files", file)) });
      }
      this.emitFile({ type: "asset", fileName: "fonts/OFL.txt", source: readFileSync(join(packageDir(MONO), "LICENSE")) });
      for (const name of SYMBOL_FILES) {
        this.emitFile({ type: "asset", fileName: `fonts/${name}`, source: readFileSync(join(SYMBOL_FONT_DIR, name)) });
      }
    },
  };
}

// The characters the user interface's sources can put on the screen: the text of string literals,
// template literals and JSX in its TypeScript files, and its style sheets outside comments.
// Comments, names and tests draw nothing and are left out.

import { readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import ts from "typescript";

const SKIPPED_FOLDERS = new Set(["node_modules", "dist", "build"]);

function sourceFiles(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return SKIPPED_FOLDERS.has(entry.name) ? [] : sourceFiles(path);
    return /\.(tsx?|css)$/.test(entry.name) && !/\.test\.tsx?$|\.config\.ts$/.test(entry.name) ? [path] : [];
  });
}

function scriptTexts(path: string, source: string): string[] {
  const kind = path.endsWith(".tsx") ? ts.ScriptKind.TSX : ts.ScriptKind.TS;
  const file = ts.createSourceFile(path, source, ts.ScriptTarget.Latest, false, kind);
  const texts: string[] = [];
  const visit = (node: ts.Node) => {
    if (ts.isStringLiteralLike(node) || ts.isTemplateLiteralToken(node) || ts.isJsxText(node)) texts.push(node.text);
    ts.forEachChild(node, visit);
  };
  visit(file);
  return texts;
}

const styleText = (source: string) => source.replace(/\/\*[\s\S]*?\*\//g, "");

/** Each character beyond ASCII in the texts of the sources under `root`, with the files (relative to `root`) it is in. */
export function uiCharacters(root: string): Map<number, string[]> {
  const found = new Map<number, string[]>();
  for (const path of sourceFiles(root)) {
    const source = readFileSync(path, "utf8");
    const texts = path.endsWith(".css") ? [styleText(source)] : scriptTexts(path, source);
    const name = relative(root, path);
    for (const text of texts) {
      for (const char of text) {
        const code = char.codePointAt(0) ?? 0;
        if (code < 0x80) continue;
        const files = found.get(code) ?? [];
        if (!files.includes(name)) files.push(name);
        found.set(code, files);
      }
    }
  }
  return found;
}

// The folders of the user interface depend on each other one way only, and so do its files: a folder
// cycle would tie two features together so that neither can change alone, and a file cycle (type-only
// imports included) ties two modules so that neither can be read, moved or tested without the other.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { dirname, join, normalize, relative, sep } from "node:path";
import { describe, expect, it } from "vitest";

const root = dirname(new URL(import.meta.url).pathname);

function sources(dir: string): string[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    if (entry.name === "node_modules" || entry.name === "dist") return [];
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return sources(path);
    return /\.tsx?$/.test(entry.name) && !/\.test\.tsx?$/.test(entry.name) ? [path] : [];
  });
}

/**
 * The relative specifiers a module's text imports: `import … from`, `import type … from`, `export … from`,
 * bare `import "…"` and `import("…")`.
 */
export function importedSpecifiers(text: string): string[] {
  const found: string[] = [];
  for (const match of text.matchAll(/(?:from|import)\s*\(?\s*["'](\.{1,2}\/[^"']*)["']/g)) {
    found.push(match[1] ?? "");
  }
  return found;
}

/** Every pair (importing file, imported path) among the sources, as paths relative to ui/. */
function imports(): Array<[string, string]> {
  const pairs: Array<[string, string]> = [];
  for (const file of sources(root)) {
    for (const specifier of importedSpecifiers(readFileSync(file, "utf8"))) {
      const target = normalize(join(dirname(file), specifier));
      pairs.push([relative(root, file), relative(root, target)]);
    }
  }
  return pairs;
}

/** The source file an import path names (the extension left off, or a folder's index), if any. */
function sourceFile(path: string): string | undefined {
  const candidates = [path, `${path}.ts`, `${path}.tsx`, join(path, "index.ts"), join(path, "index.tsx")];
  return candidates.find((c) => /\.tsx?$/.test(c) && existsSync(join(root, c)));
}

/** The groups of nodes that reach each other (strongly connected, more than one node). */
function cycles(edges: ReadonlyMap<string, ReadonlySet<string>>): string[][] {
  const index = new Map<string, number>();
  const low = new Map<string, number>();
  const stack: string[] = [];
  const found: string[][] = [];
  const visit = (node: string) => {
    index.set(node, index.size);
    low.set(node, index.get(node) ?? 0);
    stack.push(node);
    for (const next of edges.get(node) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(node, Math.min(low.get(node) ?? 0, low.get(next) ?? 0));
      } else if (stack.includes(next)) {
        low.set(node, Math.min(low.get(node) ?? 0, index.get(next) ?? 0));
      }
    }
    if (low.get(node) === index.get(node)) {
      const group: string[] = [];
      let member: string | undefined;
      do {
        member = stack.pop();
        if (member !== undefined) group.push(member);
      } while (member !== undefined && member !== node);
      if (group.length > 1) found.push(group.sort());
    }
  };
  for (const node of edges.keys()) if (!index.has(node)) visit(node);
  return found;
}

/** The graph of `pairs`, each path mapped to its node; a pair whose target maps to nothing is left out. */
function graph(
  nodeOf: (path: string) => string | undefined,
  pairs: ReadonlyArray<[string, string]> = imports(),
): Map<string, Set<string>> {
  const edges = new Map<string, Set<string>>();
  for (const [from, to] of pairs) {
    const a = nodeOf(from);
    const b = nodeOf(to);
    if (a === undefined || b === undefined || a === b) continue;
    edges.set(a, (edges.get(a) ?? new Set()).add(b));
    if (!edges.has(b)) edges.set(b, new Set());
  }
  return edges;
}

describe("the cycle finder", () => {
  it.each<[string, Array<[string, string]>, string[][]]>([
    ["a chain", [["a", "b"], ["b", "c"]], []],
    ["two files importing each other", [["a", "b"], ["b", "a"]], [["a", "b"]]],
    [
      "a circle of three beside a chain",
      [["a", "b"], ["b", "c"], ["c", "a"], ["c", "d"]],
      [["a", "b", "c"]],
    ],
    [
      "two separate circles",
      [["a", "b"], ["b", "a"], ["c", "d"], ["d", "c"]],
      [["a", "b"], ["c", "d"]],
    ],
  ])("%s", (_name, pairs, expected) => {
    const found = cycles(graph((path) => path, pairs));
    expect(found.sort((x, y) => (x[0] ?? "").localeCompare(y[0] ?? ""))).toEqual(expected);
  });

  it.each<[string, string, string[]]>([
    ["a value import", `import { a } from "./a";`, ["./a"]],
    ["a type-only import", `import type { A } from "../x/a";`, ["../x/a"]],
    ["an inline type import", `import { type A, b } from "./a";`, ["./a"]],
    ["a re-export", `export type { A } from "./a";`, ["./a"]],
    ["a bare import", `import "./pane.css";`, ["./pane.css"]],
    ["a lazy import", `lazy(() => import("./PlotView"))`, ["./PlotView"]],
    ["a package import", `import { create } from "zustand";`, []],
  ])("reads %s", (_name, text, expected) => {
    expect(importedSpecifiers(text)).toEqual(expected);
  });
});

describe("folder dependencies", () => {
  it("have no cycle between the top-level folders", () => {
    expect(cycles(graph((path) => path.split(sep)[0] ?? path))).toEqual([]);
  });

  it("have no cycle between the session's sub-folders and its own modules", () => {
    // A file directly in session/ is a node of its own; a sub-folder is one node.
    const nodeOf = (path: string) => {
      const parts = path.split(sep);
      if (parts[0] !== "session") return parts[0] ?? path;
      return parts.length > 2 ? `session/${parts[1]}` : path.replace(/\.tsx?$/, "");
    };
    expect(cycles(graph(nodeOf))).toEqual([]);
  });
});

describe("file dependencies", () => {
  it("have no cycle between any two files, type-only imports included", () => {
    expect(cycles(graph(sourceFile))).toEqual([]);
  });
});

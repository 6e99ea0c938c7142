// The folders of the user interface depend on each other one way only: a folder cycle would tie two
// features together so that neither can change alone.
import { readdirSync, readFileSync } from "node:fs";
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

/** Every pair (importing file, imported path) among the sources, as paths relative to ui/. */
function imports(): Array<[string, string]> {
  const pairs: Array<[string, string]> = [];
  for (const file of sources(root)) {
    const text = readFileSync(file, "utf8");
    for (const match of text.matchAll(/(?:from|import)\s*["'](\.{1,2}\/[^"']*)["']/g)) {
      const target = normalize(join(dirname(file), match[1] ?? ""));
      pairs.push([relative(root, file), relative(root, target)]);
    }
  }
  return pairs;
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

function graph(nodeOf: (path: string) => string): Map<string, Set<string>> {
  const edges = new Map<string, Set<string>>();
  for (const [from, to] of imports()) {
    const a = nodeOf(from);
    const b = nodeOf(to);
    if (a === b) continue;
    edges.set(a, (edges.get(a) ?? new Set()).add(b));
    if (!edges.has(b)) edges.set(b, new Set());
  }
  return edges;
}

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

// Loads the user interface's own transport (ui/bindings/transport.ts) into a page as a second
// module, so that a suite can call invoke and listen exactly as the bindings do:
//   await installTransport(page);
//   await page.evaluate(() => window.__velloxTransport.invoke("plugin:app|version"));
import { readFileSync } from "node:fs";
import { join } from "node:path";
import type { Page } from "playwright-core";
import ts from "typescript";
import { repoRoot } from "./vellox";

let compiled: string | null = null;

function transportModule(): string {
  if (compiled === null) {
    const source = readFileSync(join(repoRoot, "ui/bindings/transport.ts"), "utf8");
    const output = ts.transpileModule(source, {
      compilerOptions: { module: ts.ModuleKind.ESNext, target: ts.ScriptTarget.ES2022 },
    });
    compiled = `${output.outputText}\nwindow.__velloxTransport = { invoke, listen, windowLabel, transportKind, Channel };\n`;
  }
  return compiled;
}

export async function installTransport(page: Page): Promise<void> {
  await page.addScriptTag({ type: "module", content: transportModule() });
  await page.waitForFunction(() => "__velloxTransport" in window);
}

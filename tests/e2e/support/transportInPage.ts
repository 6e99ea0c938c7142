// Loads the user interface's own transport (ui/bindings/transport.ts, bundled with the modules it
// imports) and the decoders of the bindings into a page as a second module, so that a suite can call
// invoke and listen exactly as the bindings do:
//   await installTransport(page);
//   await page.evaluate(() => {
//     const t = (window as unknown as TransportWindow).__velloxTransport;
//     return t.invoke("plugin:app|version", {}, t.text);
//   });
import { join } from "node:path";
import type { Page } from "playwright-core";
import { build, type Rolldown } from "vite";
import { repoRoot } from "./vellox";

/** The page's global once `installTransport` ran. */
export interface TransportWindow {
  __velloxTransport: typeof import("./transportEntry");
}

let bundled: Promise<string> | null = null;

/** `export { a as b, c };` at the bundle's end, made into the global the suites call. */
function exposeExports(code: string): string {
  const exported = /export\s*\{([^}]*)\};?\s*$/.exec(code);
  if (!exported) throw new Error("the transport bundle exports nothing");
  const members = exported[1]
    .split(",")
    .map((name) => name.trim().split(/\s+as\s+/))
    .map(([local, name]) => `${name ?? local}: ${local}`);
  return `${code.slice(0, exported.index)}\nwindow.__velloxTransport = { ${members.join(", ")} };\n`;
}

async function transportModule(): Promise<string> {
  const built = await build({
    configFile: false,
    logLevel: "silent",
    // The window's error line is a store of the page's own kind, whose packages read the mode.
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: false,
      lib: { entry: join(repoRoot, "tests/e2e/support/transportEntry.ts"), formats: ["es"], fileName: "transport" },
    },
  });
  const [output] = (Array.isArray(built) ? built : [built]) as Rolldown.RolldownOutput[];
  return exposeExports(output.output[0].code);
}

export async function installTransport(page: Page): Promise<void> {
  bundled ??= transportModule();
  await page.addScriptTag({ type: "module", content: await bundled });
  await page.waitForFunction(() => "__velloxTransport" in window);
}

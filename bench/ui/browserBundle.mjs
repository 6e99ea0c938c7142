// Shared by the browser benchmarks: bundles an entry file with the UI's own
// toolchain into one script and launches headless Chromium to run it in.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const uiDir = path.resolve(here, "../../ui");
const uiPackage = path.join(uiDir, "package.json");
const require = createRequire(uiPackage);

// Bare imports of a bench file outside ui/ (react, uplot) resolve as if made from ui/.
const resolveFromUi = {
  name: "resolve-from-ui",
  enforce: "pre",
  async resolveId(source, importer, options) {
    if (!importer || importer === uiPackage || /^[./\0]/.test(source) || source.includes(":")) return null;
    return this.resolve(source, uiPackage, { ...options, skipSelf: true });
  },
};

/** The entry (a file beside this one) as one script that sets `window[name]`. */
export async function bundleForBrowser(entry, name) {
  const { build } = await import(require.resolve("vite"));
  const output = await build({
    configFile: false,
    root: uiDir,
    logLevel: "warn",
    plugins: [resolveFromUi],
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: true,
      lib: { entry: path.join(here, entry), formats: ["iife"], name, fileName: name },
    },
  });
  const chunks = (Array.isArray(output) ? output : [output]).flatMap((o) => o.output);
  const code = chunks.find((c) => c.type === "chunk")?.code;
  if (!code) throw new Error("bench bundle missing");
  const css = chunks.filter((c) => c.type === "asset" && c.fileName.endsWith(".css")).map((c) => String(c.source));
  return { code, css };
}

export async function launchBenchBrowser(extraArgs = []) {
  const { chromium } = require("playwright-core");
  return chromium.launch({
    executablePath: "/usr/bin/chromium",
    headless: true,
    args: [...extraArgs, "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update"],
  });
}

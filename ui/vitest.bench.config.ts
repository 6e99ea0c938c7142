import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { resolveFromUi } from "./resolveFromUi";

// Browser benchmarks: bench/ui pages built with Vite and measured in headless Chromium; bench/e2e drives
// the real program.
export default defineConfig({
  plugins: [resolveFromUi],
  // The root is the checkout; keep Vite's cache inside ui/node_modules.
  cacheDir: fileURLToPath(new URL("./node_modules/.vite", import.meta.url)),
  test: {
    root: "..",
    include: ["bench/ui/**/*.run.ts", "bench/e2e/**/*.run.ts"],
    environment: "node",
    testTimeout: 300_000,
    hookTimeout: 120_000,
    fileParallelism: false,
    // Figures are of the optimised build, even where a debug build (with sanitizers) sits beside it.
    env: {
      VELLOX_BINARY: process.env.VELLOX_BINARY ?? fileURLToPath(new URL("../build/release/vellox", import.meta.url)),
    },
  },
});

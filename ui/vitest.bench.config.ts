import { defineConfig } from "vitest/config";
import { resolveFromUi } from "./resolveFromUi";

// Browser benchmarks: bench/ui pages built with Vite and measured in headless Chromium.
export default defineConfig({
  plugins: [resolveFromUi],
  test: {
    root: "..",
    include: ["bench/ui/**/*.run.ts"],
    environment: "node",
    testTimeout: 300_000,
    hookTimeout: 120_000,
    fileParallelism: false,
  },
});

import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { resolveFromUi } from "./resolveFromUi";

// End-to-end journeys: the real program (`vellox --serve`) driven through headless Chromium.
export default defineConfig({
  plugins: [resolveFromUi],
  // The root is the checkout; keep Vite's cache inside ui/node_modules.
  cacheDir: fileURLToPath(new URL("./node_modules/.vite", import.meta.url)),
  test: {
    root: "..",
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

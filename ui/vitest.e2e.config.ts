import { defineConfig } from "vitest/config";
import { resolveFromUi } from "./resolveFromUi";

// End-to-end journeys: the real program (`vellox --serve`) driven through headless Chromium.
export default defineConfig({
  plugins: [resolveFromUi],
  test: {
    root: "..",
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

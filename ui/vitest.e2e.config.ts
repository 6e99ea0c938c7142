import { defineConfig } from "vitest/config";

// End-to-end journeys: the real program (`vellox --serve`) driven through headless Chromium.
export default defineConfig({
  test: {
    root: "..",
    include: ["tests/e2e/**/*.e2e.ts"],
    environment: "node",
    testTimeout: 60_000,
    hookTimeout: 60_000,
    fileParallelism: false,
  },
});

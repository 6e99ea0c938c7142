import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["**/*.test.ts", "**/*.test.tsx"],
    exclude: ["node_modules/**", "dist/**"],
    environment: "jsdom",
    // Generous: the suite must pass on a machine busy with other work, where a first render that
    // loads a large module can take seconds. Tests wait for what they check, never for fixed times.
    testTimeout: 30_000,
  },
});

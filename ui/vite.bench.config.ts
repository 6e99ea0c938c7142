import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { resolveFromUi } from "./resolveFromUi";

// Builds the browser benchmark pages of bench/ui into VELLOX_BENCH_OUT.
export default defineConfig({
  root: fileURLToPath(new URL("../bench/ui", import.meta.url)),
  base: "./",
  cacheDir: fileURLToPath(new URL("./node_modules/.vite", import.meta.url)),
  plugins: [resolveFromUi, react()],
  logLevel: "warn",
  build: {
    outDir: process.env.VELLOX_BENCH_OUT ?? fileURLToPath(new URL("./dist-bench", import.meta.url)),
    emptyOutDir: true,
    rollupOptions: {
      input: {
        console: fileURLToPath(new URL("../bench/ui/console.html", import.meta.url)),
        terminal: fileURLToPath(new URL("../bench/ui/terminal.html", import.meta.url)),
        byteViews: fileURLToPath(new URL("../bench/ui/byteViews.html", import.meta.url)),
        vault: fileURLToPath(new URL("../bench/ui/vault.html", import.meta.url)),
      },
    },
  },
});

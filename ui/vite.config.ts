import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";

// `base: './'` keeps the build loadable from the desktop window's own scheme as well as over http.
export default defineConfig({
  base: "./",
  plugins: [react()],
  build: { outDir: "dist", emptyOutDir: true, chunkSizeWarningLimit: 4096 },
});

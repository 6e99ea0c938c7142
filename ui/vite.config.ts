import { defineConfig } from "vite";
import react from "@vitejs/plugin-react";
import { fontFiles } from "./build/fontFiles";

// The start page names its script, stylesheet and fonts from the site root, which both the desktop
// window's own scheme and the browser bridge serve; a detached pane ("#pane/…") loads the same page.
export default defineConfig({
  base: "/",
  plugins: [react(), fontFiles()],
  build: { outDir: "dist", emptyOutDir: true, chunkSizeWarningLimit: 4096 },
});

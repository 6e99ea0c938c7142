import { fileURLToPath } from "node:url";
import type { Plugin } from "vite";

// End-to-end suites and browser benchmarks live outside ui/, where no
// node_modules is; their bare imports (playwright-core, vitest, react) are
// resolved as if made from ui/.
const uiPackage = fileURLToPath(new URL("./package.json", import.meta.url));

export const resolveFromUi: Plugin = {
  name: "resolve-from-ui",
  enforce: "pre",
  async resolveId(source, importer, options) {
    if (!importer || importer === uiPackage || /^[./\0]/.test(source) || source.includes(":")) return null;
    return this.resolve(source, uiPackage, { ...options, skipSelf: true });
  },
};

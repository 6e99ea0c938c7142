// The symbols the user interface draws beyond the Plex faces come from the symbols font the program
// serves, in the sans-serif and in the monospaced text alike, rather than from whatever the system
// has (on a plain Debian machine: nothing, so they show as empty boxes). The browser says which font
// drew each text node.

import { readFileSync } from "node:fs";
import type { Browser, CDPSession, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { startVellox, type Vellox } from "./support/vellox";

const SYMBOLS = readFileSync(new URL("../../ui/fonts/symbols.txt", import.meta.url), "utf8")
  .split("\n")
  .map((line) => line.split("#")[0]?.trim() ?? "")
  .filter(Boolean)
  .map((line) => String.fromCodePoint(parseInt(line.split(" ")[0]!.slice(2), 16)));

let vellox: Vellox;
let browser: Browser;
let page: Page;
let cdp: CDPSession;

beforeAll(async () => {
  vellox = await startVellox({});
  browser = await launchBrowser();
  ({ page } = await openPage(browser, vellox.url));
  cdp = await page.context().newCDPSession(page);
  await cdp.send("DOM.enable");
  await cdp.send("CSS.enable");
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
});

/** The families of the fonts that drew the text inside each element `selector` finds, in document order. */
async function fontsDrawing(selector: string): Promise<string[][]> {
  const { root } = await cdp.send("DOM.getDocument", { depth: -1 });
  const { nodeIds } = await cdp.send("DOM.querySelectorAll", { nodeId: root.nodeId, selector });
  return Promise.all(
    nodeIds.map(async (nodeId) => {
      const { fonts } = await cdp.send("CSS.getPlatformFontsForNode", { nodeId });
      return fonts.map((font) => font.familyName);
    }),
  );
}

describe("symbols", () => {
  it("come from the served symbols font in both of the interface's font lists", async () => {
    await page.locator(".vx-empty-glyph").waitFor();
    await page.evaluate((symbols) => {
      const box = document.createElement("div");
      box.id = "symbol-probe";
      for (const family of ["--vellox-font-sans", "--vellox-font-mono"]) {
        for (const symbol of symbols) {
          const span = document.createElement("span");
          span.style.fontFamily = `var(${family})`;
          span.dataset.symbol = `${family} ${symbol}`;
          span.textContent = symbol;
          box.append(span);
        }
      }
      document.body.append(box);
    }, SYMBOLS);
    const expected = [...SYMBOLS, ...SYMBOLS].map(() => ["Vellox Symbols"]);
    // The font loads once a symbol needs it; until then the symbols are drawn with a fallback.
    await expect.poll(() => fontsDrawing("#symbol-probe span"), { timeout: 15_000 }).toEqual(expected);
    expect(await fontsDrawing(".vx-empty-glyph")).toEqual([["Vellox Symbols"]]);
  });
});

// Journeys at the window's small sizes and in the narrow side panel: every toolbar control inside the
// window and answering a click down to 700 × 400, the CRC calculator's custom form within its panel,
// and the file sender's progress left standing after Abort.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { showSideView, startShellWithSession, type ShellRun } from "./shellHarness";
import type { PtyPair } from "./support/pty";

let run: ShellRun;
let page: Page;
let device: PtyPair;

const showView = (view: string) => showSideView(page, view);

beforeAll(async () => {
  const started = await startShellWithSession();
  run = started;
  ({ page, device } = started);
});

afterAll(async () => {
  await run?.stop();
});

/** Every control of the toolbar, named for a failing row. */
const TOOLBAR_CONTROLS: [string, string][] = [
  ["logo", "header.vx-toolbar img.vx-logo"],
  ["port picker", 'select[aria-label="Port"]'],
  ["refresh", 'button[title="Refresh port list"]'],
  ["baud picker", 'select[aria-label="Baud rate"]'],
  ["data bits", 'select[title="Data bits"]'],
  ["parity", 'select[title="Parity"]'],
  ["stop bits", 'select[title="Stop bits"]'],
  ["flow control", 'select[title="Flow control"]'],
  ["open", "button.vx-open-btn"],
  ["session slot 1", ".vx-sessions .vx-slot >> nth=0"],
  ["session slot 4", ".vx-sessions .vx-slot >> nth=3"],
  ["session count", ".vx-sessions-count"],
  ["help", 'button[title="Help & shortcuts"]'],
];

interface Placement {
  inside: boolean;
  /** The control itself (or something inside it) is what a click at its centre reaches. */
  onTop: boolean;
  box: string;
}

async function placement(selector: string): Promise<Placement> {
  return page.locator(selector).evaluate((element) => {
    const r = element.getBoundingClientRect();
    const inside = r.width > 0 && r.height > 0 && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight;
    const hit = inside ? document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) : null;
    const onTop = hit !== null && (hit === element || element.contains(hit));
    return { inside, onTop, box: `${r.left},${r.top} ${r.width}×${r.height} in ${innerWidth}×${innerHeight}` };
  });
}

describe("toolbar in a narrow window", () => {
  it.each<[number, number]>([
    [700, 400],
    [800, 600],
    [950, 600],
  ])("at %i × %i keeps every control inside the window and usable", async (width, height) => {
    await page.setViewportSize({ width, height });
    for (const [name, selector] of TOOLBAR_CONTROLS) {
      const where = await placement(selector);
      expect(where.inside, `${name} at ${where.box}`).toBe(true);
      expect(where.onTop, `${name} covered at ${where.box}`).toBe(true);
    }
    const overflow = await page.evaluate(() => ({
      page: document.documentElement.scrollWidth - document.documentElement.clientWidth,
      toolbar: (() => {
        const bar = document.querySelector("header.vx-toolbar")!;
        return bar.scrollWidth - bar.clientWidth;
      })(),
    }));
    expect(overflow).toEqual({ page: 0, toolbar: 0 });

    await page.locator('button[title="Help & shortcuts"]').click();
    const help = page.locator('[role="dialog"][aria-label="Vellox Help"]');
    await help.waitFor();
    await help.getByRole("button", { name: "Close", exact: true }).click();
    await help.waitFor({ state: "detached" });
  });
});

describe("CRC calculator's custom form", () => {
  it.each<[string, number]>([
    ["default", 260],
    ["narrowest", 180],
  ])("fits a %s side panel of %i px with every label shown, also while a field has the focus", async (_name, sidebar) => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await page.evaluate((w) => localStorage.setItem("serial_sidebar_width", String(w)), sidebar);
    await page.reload();
    await showView("Tools");
    const tools = page.locator(".vx-tools");
    await tools.locator("select").selectOption({ label: "Custom" });
    const panel = page.locator(".vx-sidebar");
    const widths = () =>
      panel.evaluate((sidebarElement) => {
        const crc = sidebarElement.querySelector(".vx-crc")!;
        return {
          sidebarOverflow: sidebarElement.scrollWidth - sidebarElement.clientWidth,
          crcOverflow: crc.scrollWidth - crc.clientWidth,
          scrolled: [...sidebarElement.querySelectorAll("*")].some((e) => e.scrollLeft !== 0) || sidebarElement.scrollLeft !== 0,
        };
      });
    // Each field's label as drawn: its text's box lies wholly inside the panel.
    const labelsShown = () =>
      panel.evaluate((sidebarElement) => {
        const edge = sidebarElement.getBoundingClientRect();
        return [...sidebarElement.querySelectorAll(".vx-crc-custom .vx-crc-label")].map((label) => {
          const text = [...label.childNodes].find((n) => n.nodeType === Node.TEXT_NODE)!;
          const range = document.createRange();
          range.selectNodeContents(text);
          const box = range.getBoundingClientRect();
          return `${text.textContent}: ${box.width > 0 && box.left >= edge.left && box.right <= edge.right ? "shown" : "cut"}`;
        });
      });
    const allShown = ["Width (bits)", "Poly", "Init", "XorOut", "RefIn", "RefOut"].map((label) => `${label}: shown`);

    expect(await widths()).toEqual({ sidebarOverflow: 0, crcOverflow: 0, scrolled: false });
    expect(await labelsShown()).toEqual(allShown);
    for (const label of ["Width (bits)", "Poly", "Init", "XorOut"]) {
      await tools.locator("label", { hasText: label }).locator("input").focus();
      expect(await widths(), `focus in ${label}`).toEqual({ sidebarOverflow: 0, crcOverflow: 0, scrolled: false });
      expect(await labelsShown(), `focus in ${label}`).toEqual(allShown);
    }
  });
});

describe("file sender", () => {
  it("keeps the bar and the byte count where an aborted send stopped, and says it was aborted", async () => {
    await page.setViewportSize({ width: 1280, height: 800 });
    await showView("Tools");
    const tools = page.locator(".vx-tools");
    await tools.getByRole("tab", { name: "File Send" }).click();
    // 40 chunks with a long pause between them: the device side is never read, and Abort lands mid-way.
    const file = Buffer.alloc(4000, 0x5a);
    await tools.locator("input[type=file]").setInputFiles({ name: "slow.bin", mimeType: "application/octet-stream", buffer: file });
    await tools.locator("label", { hasText: "Chunk size (bytes)" }).locator("input").fill("100");
    await tools.locator("label", { hasText: "Delay (ms)" }).locator("input").fill("400");
    await tools.getByRole("button", { name: "Send File" }).click();
    const figures = tools.locator(".vx-filesend-figures");
    await expect.poll(() => figures.textContent()).toMatch(/^[1-9]\d* B \/ 3\.9 KB/);
    await tools.getByRole("button", { name: "Abort" }).click();
    await tools.getByRole("button", { name: "Send File" }).waitFor();
    expect(await figures.count(), "progress shown after Abort").toBe(1);

    const shown = (await figures.textContent()) ?? "";
    const match = /^(\d+) B \/ 3\.9 KBAborted · (\d+)%$/.exec(shown);
    expect(match, shown).not.toBeNull();
    const [sent, percent] = [Number(match![1]), Number(match![2])];
    expect(sent % 100).toBe(0);
    expect(sent).toBeLessThan(4000);
    expect(percent).toBe(Math.round((sent / 4000) * 100));
    expect(await tools.getByRole("progressbar").getAttribute("aria-valuenow")).toBe(String(percent));
    expect(await tools.getByText("Complete").count()).toBe(0);
    expect(await tools.locator(".vx-filesend-error").count()).toBe(0);
    // What the figures say is what the device got.
    expect((await device.readUntil((bytes) => bytes.length >= sent)).subarray(0, sent).equals(file.subarray(0, sent))).toBe(true);
  });
});

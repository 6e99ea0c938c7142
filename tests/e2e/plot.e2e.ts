// Journeys through the plot and the variables over one pseudo-terminal port:
// marked lines drawn as channels with their figures, the side panel's
// channels, CSV of the visible window, a click on the plot selecting its
// console line, a comment on a console line marked on the plot, a variable
// rule's chip, every-line mode, the setup dialog, and a comment marked on the
// plot of the session popped out into its own window.
// The journeys share one program, one page and one session, in this order.

import { readFile } from "node:fs/promises";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let pty: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;

beforeAll(async () => {
  pty = await openPtyPair();
  vellox = await startVellox({ extraPorts: [pty.device] });
  browser = await launchBrowser();
  ({ page } = await openPage(browser, vellox.url));
  await openPortFromToolbar(page, pty.device);
  await page.locator("input[data-filter-box]").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await pty?.close();
});

const send = (...lines: string[]) => pty.write(lines.map((line) => `${line}\r\n`).join(""));
const row = (text: string) => page.locator(".vx-console-row", { hasText: text });
const paneButton = (label: string) => page.locator(".vx-pane-header button", { hasText: label });

/** Every channel of the plot header as [label, current, "↓min ↑max ⌀avg"]. */
function headerFigures(): Promise<string[][]> {
  return page
    .locator("[data-testid=plot-channel]")
    .evaluateAll((chips) =>
      chips.map((chip) => [".vx-plot-label", ".vx-plot-current", ".vx-plot-stats"].map((part) => chip.querySelector(part)?.textContent ?? "")),
    );
}

/** How many pixels of the chart have the marker yellow, which no channel colour comes near. */
function markerPixels(canvas: HTMLCanvasElement): number {
  const context = canvas.getContext("2d");
  if (context === null) return 0;
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  let count = 0;
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (r > 200 && g > 160 && b < 60 && r - b > 160) count++;
  }
  return count;
}

async function showMode(label: "Console" | "Plot") {
  await page.locator(".vx-pane-modes button", { hasText: label }).click();
}

async function openSetup() {
  await page.locator("button", { hasText: "Plot setup" }).click();
  await page.locator('[role=dialog][aria-label="Configure plotting"]').waitFor();
}

const dialog = () => page.locator('[role=dialog][aria-label="Configure plotting"]');

describe("plot and variables", () => {
  it("draws two channels from marked lines with the figures of what was sent, also in the side panel", async () => {
    await showMode("Plot");
    await page.getByText("Nothing is being plotted yet.").waitFor();
    await send(">temp:20.5,rpm:1000", "boot ok", ">temp:23.4,rpm:1200", ">temp:22.0 rpm:1100");
    await expect
      .poll(headerFigures)
      .toEqual([
        ["temp", "22.000", "↓20.500 ↑23.400 ⌀21.967"],
        ["rpm", "1100.0", "↓1000.0 ↑1200.0 ⌀1100.0"],
      ]);
    expect(await page.locator(".vx-plot-live").textContent()).toBe("LIVE");
    expect(await page.locator("[data-testid=plot-area] canvas").count()).toBe(1);

    await page.locator('button[title="Connection info"]').click();
    const channels = page.locator(".vx-channel");
    await expect.poll(() => channels.allTextContents()).toEqual(["temp22.000↓20.500 ↑23.400", "rpm1100.0↓1000.0 ↑1200.0"]);
  });

  it("exports the visible window as CSV, the samples exactly as sent", async () => {
    const size = page.locator(".vx-plot-size input");
    await size.fill("10");
    await size.press("Enter");
    const sent = Array.from({ length: 12 }, (_, k) => ({ temp: 30 + k / 4, rpm: 2000 + k * 7 }));
    await send(...sent.map((s) => `>temp:${s.temp},rpm:${s.rpm}`));
    await page.locator(".vx-plot-range", { hasText: "5–15 / 15" }).waitFor();

    const [download] = await Promise.all([page.waitForEvent("download"), page.locator('button[title="Export visible window as CSV"]').click()]);
    expect(download.suggestedFilename()).toMatch(/^plot_\d+\.csv$/);
    const text = await readFile(await download.path(), "utf8");
    // Samples 0–2 came from the first journey; the window holds the last ten of fifteen.
    const expected = ["sample,temp,rpm", ...sent.slice(2).map((s, k) => `${k + 5},${s.temp},${s.rpm}`)].join("\n");
    expect(text).toBe(expected);
  });

  it("selects the console line of the sample clicked on the plot", async () => {
    await paneButton("Split").click();
    const over = page.locator("[data-testid=pane-half-top] .u-over");
    await over.waitFor();
    const box = await over.boundingBox();
    if (box === null) throw new Error("the plot has no size");
    // The newest sample lies at the right edge of the plotting area.
    await over.hover({ position: { x: box.width - 2, y: box.height / 2 } });
    await over.click({ position: { x: box.width - 2, y: box.height / 2 } });
    const selected = page.locator("[data-testid=pane-half-bottom] .vx-console-row-selected");
    await expect.poll(() => selected.textContent()).toContain(">temp:32.75,rpm:2077");
    await paneButton("Split").click();
  });

  it("marks a line commented in the console on the plot", async () => {
    // The live session records into the vault by itself, so its lines take comments.
    await paneButton("Split").click();
    const canvas = page.locator("[data-testid=pane-half-top] [data-testid=plot-area] canvas");
    await canvas.waitFor();
    const before = await canvas.evaluate(markerPixels);
    const line = page.locator("[data-testid=pane-half-bottom] .vx-console-row", { hasText: ">temp:31,rpm:2028" });
    await line.click({ button: "right" });
    await page.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
    await page.locator('[data-testid="comment-editor"] textarea').fill("fan speed step");
    await page.locator('[data-testid="comment-editor"] textarea').press("Control+Enter");
    await line.locator(".vx-console-dot-set").waitFor();
    // The comment marker's filled triangle at the top of the plot.
    await expect.poll(() => canvas.evaluate(markerPixels)).toBeGreaterThan(before + 10);
    await paneButton("Split").click();
  });

  it("shows a variable rule's chip, follows newer values and jumps to its line", async () => {
    await showMode("Console");
    await paneButton("Rules").click();
    await page.locator(".vx-rules-tab", { hasText: "Variables" }).click();
    await page.locator("button", { hasText: "+ Add rule" }).click();
    const rule = page.locator("[data-testid=extract-rule]");
    await rule.locator('input[placeholder="name"]').fill("bat");
    await rule.locator('input[placeholder^="regex"]').fill("battery=([\\d.]+)");
    await rule.locator('input[placeholder="unit"]').fill("V");
    expect(await paneButton("Rules").textContent()).toBe("Rules · 1");
    await paneButton("Rules").click();

    const chip = page.locator("[data-testid=variables-bar] .vx-vars-chip");
    await send("battery=3.7");
    await expect.poll(() => chip.textContent()).toBe("bat3.7V");
    await send("battery=3.9", ...Array.from({ length: 150 }, (_, k) => `filler ${k}`));
    await row("filler 149").waitFor();
    await expect.poll(() => chip.textContent()).toBe("bat3.9V");
    expect(await chip.getAttribute("title")).toMatch(/^Jump to line — last seen at /);

    await expect.poll(() => row("battery=3.9").isVisible()).toBe(false);
    await chip.click();
    await expect.poll(() => row("battery=3.9").isVisible()).toBe(true);
  });

  it("reads every line in auto mode past time stamps and bracketed prefixes, skipping prose", async () => {
    await showMode("Plot");
    await openSetup();
    await dialog().locator("button", { hasText: "Every line" }).click();
    await dialog().locator("button", { hasText: "Done" }).click();
    await send("[INFO] volt:3.3 amp:0.5", "Error at line:42 failed", "12:00:01.250 volt:3.4,amp:0.6", "2026-12-16 volt:3.5 amp:0.7");
    await expect.poll(async () => (await headerFigures()).find(([label]) => label === "volt")).toEqual(["volt", "3.500", "↓3.300 ↑3.500 ⌀3.400"]);
    const labels = (await headerFigures()).map(([label]) => label);
    expect(labels).toEqual(["temp", "rpm", "volt", "amp"]);
  });

  it("changes what is plotted from the setup dialog, its preview following", async () => {
    await openSetup();
    await dialog().locator("button", { hasText: "Marked lines only" }).click();
    await dialog().locator('input[placeholder=">"]').fill("#");
    await dialog().getByText("Nothing matches.").waitFor();
    await send("#hum:40", "#hum:44");
    await dialog().locator("[data-testid=preview-row].vx-plotsetup-row-plotted", { hasText: "#hum:44" }).waitFor();
    await expect.poll(() => dialog().locator("[data-testid=preview-summary]").textContent()).toMatch(/^2 of last \d+ lines will be plotted\s*→\s*hum$/);

    // A plotted variable rule adds its channel at once.
    await dialog().locator('input[type=checkbox][title="Plot this value"]').check();
    await dialog().locator("button", { hasText: "Done" }).click();
    await expect.poll(headerFigures).toEqual([
      // A channel keeps its last value on samples that lack it.
      ["bat", "3.900", "↓3.700 ↑3.900 ⌀3.850"],
      ["hum", "44.000", "↓40.000 ↑44.000 ⌀42.000"],
    ]);
  });

  it("marks a commented line on the plot of the session popped out into its own window", async () => {
    await showMode("Console");
    // The console stays where the variable's chip scrolled it; the filter brings the line into view.
    await page.locator("input[data-filter-box]").fill("#hum:44");
    const line = row("#hum:44");
    await line.click({ button: "right" });
    await page.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
    await page.locator('[data-testid="comment-editor"] textarea').fill("humidity peak");
    await page.locator('[data-testid="comment-editor"] textarea').press("Control+Enter");
    await line.locator(".vx-console-dot-set").waitFor();
    await page.locator("input[data-filter-box]").fill("");

    const popup = page.context().waitForEvent("page");
    await page.locator('button[title="Pop out into its own window"]').click();
    const detached = await popup;
    await detached.waitForLoadState();
    await detached.locator(".vx-console-row", { hasText: "#hum:44" }).locator(".vx-console-dot-set").waitFor();
    await detached.locator(".vx-pane-modes button", { hasText: "Plot" }).click();
    const canvas = detached.locator("[data-testid=plot-area] canvas");
    await canvas.waitFor();
    await expect.poll(() => canvas.evaluate(markerPixels)).toBeGreaterThan(10);
  });
});

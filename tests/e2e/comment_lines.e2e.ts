// A console's lines are the recording's lines: the first chunk after Open is shown, a tab taken in
// after a reload shows what was recorded before it, and a comment on a repeating reading reopens from
// the vault on the line the user commented.
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";
import { eventually } from "./support/eventually";

let browser: Browser;
let vellox: Vellox;
let numbered: PtyPair;
let readings: PtyPair;

const onDisk = (...parts: string[]) => join(vellox.home, "Lumadorix", "Vault", ...parts);
const tab = (p: Page, key: string) => p.locator(`[role="tab"][data-session-key="${key}"]`);
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const linesInBuffer = (p: Page) => p.locator('[title="Lines in buffer"]');

async function newPage(): Promise<Page> {
  const page = await (await newContext(browser)).newPage();
  await page.goto(vellox.url);
  await page.locator('[data-testid="vault-browser"]').waitFor();
  return page;
}

/** The Auto Log folder `port` records into, once the tree shows it. */
async function recordingFolder(p: Page, port: PtyPair): Promise<string> {
  const label = port.device.replace(/^\/dev\//, "").replaceAll("/", "-");
  const unsaved = p.locator(`.vx-vault-row[data-node-id^="Auto Log/${label}_"]:has([title="Auto-logging (unsaved)"])`);
  await unsaved.first().waitFor();
  return (await unsaved.first().getAttribute("data-node-id")) ?? "";
}

/** The received lines of a recording on disk, each with the stamp of the record that ended it. */
function recordedLines(folder: string): { text: string; ts: number }[] {
  const file = onDisk(folder, "log.jsonl");
  if (!existsSync(file)) return [];
  const lines: { text: string; ts: number }[] = [];
  let rest = "";
  for (const row of readFileSync(file, "utf8").split("\n")) {
    if (row.trim() === "") continue;
    const entry = JSON.parse(row) as { data: string; dir: string; ts: number };
    if (entry.dir !== "rx") continue;
    const parts = (rest + entry.data).split("\r\n");
    rest = parts.pop() ?? "";
    for (const text of parts) lines.push({ text, ts: entry.ts });
  }
  return lines;
}

/** "hh:mm:ss.sss" of a stamp in UTC, as the console shows it. */
const timeText = (ts: number) => new Date(ts).toISOString().slice(11, 23);

/** Writes `line(n)` for n = 1, 2, … with a short pause until stopped; `written()` tells how many. */
function startWriter(port: PtyPair, line: (n: number) => string) {
  let written = 0;
  let writing = true;
  const done = (async () => {
    while (writing) {
      written += 1;
      await port.write(`${line(written)}\r\n`);
      await new Promise((r) => setTimeout(r, 3));
    }
  })();
  return {
    written: () => written,
    stop: async () => {
      writing = false;
      await done;
    },
  };
}

/** The line count the stats bar shows. */
async function shownLineCount(p: Page): Promise<number> {
  return Number(((await linesInBuffer(p).textContent()) ?? "").replace(/[^0-9]/g, ""));
}

beforeAll(async () => {
  browser = await launchBrowser();
  numbered = await openPtyPair();
  readings = await openPtyPair();
  vellox = await startVellox({ extraPorts: [numbered.device, readings.device] });
});

afterAll(async () => {
  await vellox?.stop();
  await numbered?.close();
  await readings?.close();
  await browser?.close().catch(() => undefined);
});

describe("the console's lines and the recording's", () => {
  it("shows the first chunk after Open: every recorded line, from the first, once", async () => {
    const page = await newPage();
    const writer = startWriter(numbered, (n) => `L${String(n).padStart(6, "0")}`);
    await eventually(() => writer.written() >= 200, "lines written before the open");
    await openPortFromToolbar(page, numbered.device);
    await tab(page, numbered.device).waitFor();
    const atOpen = writer.written();
    await eventually(() => writer.written() >= atOpen + 200, "lines written after the open");
    await writer.stop();
    const last = `L${String(writer.written()).padStart(6, "0")}`;
    await consoleRow(page, last).waitFor();
    const folder = await recordingFolder(page, numbered);
    await eventually(() => recordedLines(folder).at(-1)?.text === last, "the last line on disk");

    const recorded = recordedLines(folder);
    expect(recorded[0]?.text).toBe("L000001");
    await eventually(async () => (await shownLineCount(page)) === recorded.length, "the console to hold every recorded line");
    await page.locator('[data-testid="console"]').evaluate((el) => el.scrollTo({ top: 0 }));
    await page.locator('.vx-console-row[data-line-index="0"]', { hasText: "L000001" }).waitFor();
    await page.close();
  });

  it("reopens a comment made after a reload on the repeating reading it was made on", async () => {
    const page = await newPage();
    const cycle = ["temp 21", "temp 22", "temp 20"];
    const writer = startWriter(readings, (n) => cycle[(n - 1) % 3]!);
    await openPortFromToolbar(page, readings.device);
    await tab(page, readings.device).waitFor();
    const folder = await recordingFolder(page, readings);
    await eventually(() => recordedLines(folder).length >= 30, "readings recorded before the reload");

    await page.reload();
    // The first test's port is taken in too: show this one.
    await tab(page, readings.device).click();
    await page.locator(`[role="tab"][data-session-key="${readings.device}"].vx-tab-active`).waitFor();
    await page.locator(".vx-recbar", { hasText: "Auto-logging" }).waitFor();
    const atReload = writer.written();
    await eventually(() => writer.written() >= atReload + 30, "readings after the reload");
    await writer.stop();
    await eventually(() => recordedLines(folder).length === writer.written(), "every reading on disk");

    // The taken-in tab holds the readings recorded before the reload and those after, each once.
    const recorded = recordedLines(folder);
    await eventually(async () => (await shownLineCount(page)) === recorded.length, "the tab to hold every recorded line");

    // A comment on the third "temp 20" from the end: an earlier copy of the same text is 3 lines away.
    const target = page.locator('.vx-console-row[data-direction="rx"]', { hasText: "temp 20" }).nth(-3);
    await target.scrollIntoViewIfNeeded();
    const line = Number(await target.getAttribute("data-line-index"));
    const time = (await target.locator(".vx-console-time").textContent()) ?? "";
    expect(recorded[line]).toEqual({ text: "temp 20", ts: expect.any(Number) as number });
    expect(timeText(recorded[line]!.ts)).toBe(time);
    await target.click({ button: "right" });
    await page.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
    await page.locator('[data-testid="comment-editor"] textarea').fill("spike");
    await page.locator('[data-testid="comment-editor"] textarea').press("Control+Enter");
    await page.locator(`.vx-console-row[data-line-index="${line}"] .vx-console-dot-set`).waitFor();
    await eventually(() => {
      const file = onDisk(folder, "comments.json");
      if (!existsSync(file)) return false;
      const saved = JSON.parse(readFileSync(file, "utf8")) as { line: number; text: string }[];
      return saved.some((c) => c.line === line && c.text === "spike");
    }, "the comment on disk, on the recording's line");

    // Stopped, and reopened from the vault (a live one's row shows the live session), the recording shows
    // the comment on that line: same text, same time.
    await page.locator(".vx-recbar", { hasText: "Auto-logging" }).locator("button", { hasText: "Discard" }).click();
    await page.locator(".vx-recbar", { hasText: "Not logging" }).waitFor();
    await page.locator(`.vx-vault-row[data-node-id="${folder}"]`).click();
    await tab(page, folder).waitFor();
    const commented = page.locator(".vx-console-row:has(.vx-console-dot-set)");
    await commented.first().scrollIntoViewIfNeeded();
    expect(await commented.count()).toBe(1);
    expect(await commented.getAttribute("data-line-index")).toBe(String(line));
    expect(await commented.locator(".vx-console-time").textContent()).toBe(time);
    expect(await commented.locator(".vx-console-text").textContent()).toBe("temp 20");
    await page.close();
  });
});

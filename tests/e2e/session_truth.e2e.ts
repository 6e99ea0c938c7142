// One session seen by several windows numbers its lines as the recording does: a pane popped out while
// data streams misses no line, a send from one page shows in every page in its place, and a stopped
// stretch of the recording takes no numbers. A comment made anywhere names the recording's true line.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { openPtyPair, type PtyPair } from "./support/pty";
import { recordedLines } from "./support/recordedLog";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox, type Vellox } from "./support/vellox";

let browser: Browser;
let vellox: Vellox;
const ports: PtyPair[] = [];

const vaultRoot = () => join(vellox.home, "Lumadorix", "Vault");
const tab = (p: Page, port: PtyPair) => p.locator(`[role="tab"][data-session-key="${port.device}"]`);
const recordingBar = (p: Page, text: string) => p.locator(".vx-recbar", { hasText: text });
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const commentDot = (p: Page, line: string, text: string) => consoleRow(p, line).locator(`.vx-console-dot-set[title="${text}"]`);

async function addComment(p: Page, line: string, text: string): Promise<void> {
  await consoleRow(p, line).last().click({ button: "right" });
  await p.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
  const editor = p.locator('[data-testid="comment-editor"] textarea');
  await editor.fill(text);
  await editor.press("Control+Enter");
  await commentDot(p, line, text).waitFor();
}

/** The one folder of the vault holding a log.jsonl of `port`'s recording. */
function recordingOf(port: PtyPair, folder = vaultRoot()): string | null {
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name);
    if (entry.isDirectory()) {
      const found = recordingOf(port, path);
      if (found) return found;
    } else if (entry.name === "metadata.json" && readFileSync(path, "utf8").includes(port.device)) {
      return existsSync(join(folder, "log.jsonl")) ? relative(vaultRoot(), folder) : null;
    }
  }
  return null;
}

/** The recording's lines in `folder` as it numbers them. */
const recordingLines = (folder: string) => recordedLines(join(vaultRoot(), folder, "log.jsonl"));

/** The line each comment of the recording names, by its text. */
function commentLines(folder: string): Record<string, number> {
  const file = join(vaultRoot(), folder, "comments.json");
  if (!existsSync(file)) return {};
  const comments = JSON.parse(readFileSync(file, "utf8")) as Array<{ text: string; line: number }>;
  return Object.fromEntries(comments.map((c) => [c.text, c.line]));
}

/** How many of the pane's lines hold `text`, and of how many, as its filter counts them. */
async function countLines(p: Page, text: string): Promise<string> {
  const box = p.locator("input[data-filter-box]");
  await box.fill(text);
  const counter = (await p.locator('[data-testid="filter-counter"]').textContent()) ?? "";
  await box.fill("");
  return counter;
}

async function newPort(): Promise<PtyPair> {
  const port = await openPtyPair();
  ports.push(port);
  return port;
}

beforeAll(async () => {
  browser = await launchBrowser();
  for (let i = 0; i < 3; i++) await newPort();
  vellox = await startVellox({ extraPorts: ports.map((port) => port.device) });
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
  await vellox?.stop();
  for (const port of ports) await port.close();
});

describe("every window numbers a session as its recording does", () => {
  it("a pane popped out while data streams misses no line and comments on the true line", async () => {
    const port = ports[0]!;
    const main = await openAppPage(browser, vellox.url);
    await openPortFromToolbar(main, port.device);
    await recordingBar(main, "Auto-logging — not saved to vault").waitFor();
    await port.write("start\r\n");
    await consoleRow(main, "start").waitFor();

    // About 40 lines a second, before, while and after the pane window opens.
    const streamed = (async () => {
      for (let n = 100; n < 220; n++) {
        await port.write(`Q7 n=${n}\r\n`);
        await new Promise((resolve) => setTimeout(resolve, 25));
      }
    })();
    await consoleRow(main, "Q7 n=105").waitFor();
    const opened = main.context().waitForEvent("page");
    await main.locator('button[title="Pop out into its own window"]').click();
    const detached = await opened;
    await detached.waitForLoadState();
    await streamed;
    await consoleRow(detached, "Q7 n=219").waitFor();
    // The popped-out session stays a tab of the main window, no longer the active one.
    await tab(main, port).click();
    await consoleRow(main, "Q7 n=219").waitFor();

    for (const page of [main, detached]) {
      await eventually(async () => (await countLines(page, "Q7 n=")) === "120/121", "every streamed line in each window");
    }
    await addComment(detached, "Q7 n=214", "spike");
    const folder = recordingOf(port)!;
    await eventually(() => commentLines(folder).spike !== undefined, "the comment on disk");
    expect(commentLines(folder).spike).toBe(recordingLines(folder).indexOf("Q7 n=214"));
    await commentDot(main, "Q7 n=214", "spike").waitFor();
    await main.context().close();
  });

  it("a line sent from one page shows in the other in its place, and a comment there names its true line", async () => {
    const port = ports[1]!;
    const one = await openAppPage(browser, vellox.url);
    await openPortFromToolbar(one, port.device);
    await port.write("ready\r\n");
    await consoleRow(one, "ready").waitFor();
    const two = await openAppPage(browser, vellox.url);
    await tab(two, port).click();
    await consoleRow(two, "ready").waitFor();

    await one.locator('input[aria-label="Send to device"]').fill("PING");
    await one.locator('input[aria-label="Send to device"]').press("Enter");
    await port.readUntil((received) => received.includes("PING"));
    await port.write("ACK\r\nafter\r\n");
    for (const page of [one, two]) {
      await consoleRow(page, "after").waitFor();
      // The sent line sits between the line before it and the answer.
      const texts = await page.locator(".vx-console-row").allTextContents();
      const at = (text: string) => texts.findIndex((row) => row.includes(text));
      expect(at("ready")).toBeLessThan(at("PING"));
      expect(at("PING")).toBeLessThan(at("ACK"));
      expect(await consoleRow(page, "PING").count()).toBe(1);
    }
    await addComment(two, "after", "seen on page two");
    const folder = recordingOf(port)!;
    await eventually(() => commentLines(folder)["seen on page two"] !== undefined, "the comment on disk");
    expect(recordingLines(folder)).toEqual(["ready", "PING", "ACK", "after"]);
    expect(commentLines(folder)["seen on page two"]).toBe(3);
    await one.context().close();
    await two.context().close();
  });

  it("lines received while the recording is stopped take no number: a comment after Resume names its true line", async () => {
    const port = ports[2]!;
    const page = await openAppPage(browser, vellox.url);
    await openPortFromToolbar(page, port.device);
    await port.write("kept 1\r\nkept 2\r\n");
    await consoleRow(page, "kept 2").waitFor();
    await recordingBar(page, "Auto-logging").locator("button", { hasText: "Discard" }).click();
    await recordingBar(page, "Not logging").waitFor();
    await port.write("lost 1\r\nlost 2\r\nlost 3\r\n");
    await consoleRow(page, "lost 3").waitFor();
    await recordingBar(page, "Not logging").locator("button", { hasText: "Resume" }).click();
    await recordingBar(page, "Auto-logging").waitFor();
    await port.write("kept 3\r\n");
    await consoleRow(page, "kept 3").waitFor();

    await addComment(page, "kept 3", "after the stop");
    const folder = recordingOf(port)!;
    await eventually(() => commentLines(folder)["after the stop"] !== undefined, "the comment on disk");
    expect(recordingLines(folder)).toEqual(["kept 1", "kept 2", "kept 3"]);
    expect(commentLines(folder)["after the stop"]).toBe(2);
    await page.context().close();
  });
});

// One recording seen from several windows of one program: two pages, and a pane popped out into its own
// window. Whichever window saves, stops or comments, every window shows the recording where it is, and
// nothing is written beside it.
import { existsSync, readdirSync, readFileSync } from "node:fs";
import { join, relative } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { receivedText } from "./support/recordedLog";
import { openPtyPair, type PtyPair } from "./support/pty";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox, type Vellox } from "./support/vellox";

let browser: Browser;
let vellox: Vellox;
let pagesPort: PtyPair;
let popOutPort: PtyPair;

const vaultRoot = () => join(vellox.home, "Lumadorix", "Vault");
const onDisk = (...parts: string[]) => join(vaultRoot(), ...parts);
const tab = (p: Page, port: PtyPair) => p.locator(`[role="tab"][data-session-key="${port.device}"]`);
const recordingBar = (p: Page, text: string) => p.locator(".vx-recbar", { hasText: text });
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const commentDot = (p: Page, line: string, text: string) => consoleRow(p, line).locator(`.vx-console-dot-set[title="${text}"]`);
const dialog = (p: Page, title: string) => p.locator(`[role=dialog][aria-label="${title}"]`);
const treeRow = (p: Page, id: string) => p.locator(`.vx-vault-row[data-node-id="${id}"]`);
const newPage = () => openAppPage(browser, vellox.url);

async function showTab(p: Page, port: PtyPair): Promise<void> {
  await tab(p, port).click();
  await p.locator(`[role="tab"][aria-selected="true"][data-session-key="${port.device}"]`).waitFor();
}

async function addComment(p: Page, line: string, text: string): Promise<void> {
  await consoleRow(p, line).click({ button: "right" });
  await p.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
  const editor = p.locator('[data-testid="comment-editor"] textarea');
  await editor.fill(text);
  await editor.press("Control+Enter");
  await commentDot(p, line, text).waitFor();
}

/** Every folder of the vault holding a log.jsonl, vault-relative. */
function foldersWithALog(folder = vaultRoot()): string[] {
  return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    if (entry.isDirectory()) return foldersWithALog(join(folder, entry.name));
    return entry.name === "log.jsonl" ? [relative(vaultRoot(), folder)] : [];
  });
}

/** The received lines of a recording on disk. */
function recordedLines(folder: string): string[] {
  return receivedText(onDisk(folder, "log.jsonl"))
    .split("\r\n")
    .filter((line) => line !== "");
}

function commentTexts(folder: string): string[] {
  const file = onDisk(folder, "comments.json");
  if (!existsSync(file)) return [];
  return (JSON.parse(readFileSync(file, "utf8")) as Array<{ text: string }>).map((c) => c.text).sort();
}

beforeAll(async () => {
  browser = await launchBrowser();
  pagesPort = await openPtyPair();
  popOutPort = await openPtyPair();
  vellox = await startVellox({ extraPorts: [pagesPort.device, popOutPort.device] });
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
  await vellox?.stop();
  await pagesPort?.close();
  await popOutPort?.close();
});

describe("one recording in several windows", () => {
  it("saved from a second page: both pages follow it, a stale save is refused, and both pages' comments stand", async () => {
    const port = pagesPort;
    const one = await newPage();
    await openPortFromToolbar(one, port.device);
    await recordingBar(one, "Auto-logging — not saved to vault").waitFor();
    await port.write("L01 before the second page\r\n");
    await consoleRow(one, "L01").waitFor();

    const two = await newPage();
    await tab(two, port).waitFor();
    await recordingBar(two, "Auto-logging — not saved to vault").waitFor();
    await port.write("L02 both pages\r\n");
    await consoleRow(two, "L02").waitFor();

    // Page 1 starts naming the recording; page 2 saves it first.
    await recordingBar(one, "Auto-logging").locator("button", { hasText: "Save to Vault" }).click();
    await dialog(one, "Save to Vault").locator("input").fill("saved by page one");
    await recordingBar(two, "Auto-logging").locator("button", { hasText: "Save to Vault" }).click();
    await dialog(two, "Save to Vault").locator("input").fill("saved by page two");
    await dialog(two, "Save to Vault").locator("button", { hasText: "Save to Vault" }).click();
    const saved = "Inbox/saved by page two";
    await recordingBar(two, `Logging to ${saved}`).waitFor();

    // Page 1 follows by itself: its recording bar and its vault tree name the new place.
    await recordingBar(one, `Logging to ${saved}`).waitFor();
    for (const page of [one, two]) {
      await treeRow(page, saved).locator('[title="Logging active"]').waitFor();
      expect(await page.locator('.vx-vault-row [title="Auto-logging (unsaved)"]').count()).toBe(0);
    }

    // Its own save, asked for before it heard, is refused with the place and makes nothing.
    await dialog(one, "Save to Vault").locator("button", { hasText: "Save to Vault" }).click();
    await one.locator(".vx-error-bar", { hasText: `Save failed: This recording has moved to ${saved}` }).waitFor();
    expect(existsSync(onDisk("Inbox", "saved by page one"))).toBe(false);

    // Comments from both pages, each shown on the other page too.
    await port.write("L03 after the save\r\n");
    await consoleRow(one, "L03").waitFor();
    await consoleRow(two, "L03").waitFor();
    await addComment(two, "L02", "noted on page two");
    await commentDot(one, "L02", "noted on page two").waitFor();
    await addComment(one, "L03", "noted on page one");
    await commentDot(two, "L03", "noted on page one").waitFor();
    await commentDot(two, "L02", "noted on page two").waitFor();

    await port.write("L04 last line\r\n");
    await consoleRow(one, "L04").waitFor();
    await eventually(() => recordedLines(saved).includes("L04 last line"), "the last line on disk");
    expect(foldersWithALog()).toEqual([saved]);
    expect(existsSync(onDisk(saved, "metadata.json"))).toBe(true);
    expect(recordedLines(saved)).toEqual(["L01 before the second page", "L02 both pages", "L03 after the save", "L04 last line"]);
    expect(commentTexts(saved)).toEqual(["noted on page one", "noted on page two"]);
    expect(readdirSync(onDisk("Auto Log"))).toEqual([]);
    for (const page of [one, two]) expect(await recordingBar(page, `Logging to ${saved}`).count()).toBe(1);
    await one.context().close();
    await two.context().close();
  });

  it("popped out: the pane window follows a save and a stop made in the main window, and shares its comments", async () => {
    const port = popOutPort;
    const main = await newPage();
    await openPortFromToolbar(main, port.device);
    await showTab(main, port);
    await recordingBar(main, "Auto-logging — not saved to vault").waitFor();
    await port.write("P01 before the pop-out\r\n");
    await consoleRow(main, "P01").waitFor();

    const opened = main.context().waitForEvent("page");
    await main.locator('button[title="Pop out into its own window"]').click();
    const detached = await opened;
    await detached.waitForLoadState();
    await recordingBar(detached, "Auto-logging — not saved to vault").waitFor();
    await port.write("P02 both windows\r\n");
    await consoleRow(detached, "P02").waitFor();
    // The main window keeps the session's tab.
    await showTab(main, port);

    await recordingBar(main, "Auto-logging").locator("button", { hasText: "Save to Vault" }).click();
    await dialog(main, "Save to Vault").locator("input").fill("saved in the main window");
    await dialog(main, "Save to Vault").locator("button", { hasText: "Save to Vault" }).click();
    const saved = "Inbox/saved in the main window";
    await recordingBar(main, `Logging to ${saved}`).waitFor();
    await recordingBar(detached, `Logging to ${saved}`).waitFor();

    await addComment(detached, "P02", "noted in the pane window");
    await showTab(main, port);
    await commentDot(main, "P02", "noted in the pane window").waitFor();
    await addComment(main, "P01", "noted in the main window");
    await commentDot(detached, "P01", "noted in the main window").waitFor();
    expect(commentTexts(saved)).toEqual(["noted in the main window", "noted in the pane window"]);

    await recordingBar(main, "Logging to").locator("button", { hasText: "Stop" }).click();
    await recordingBar(detached, "Not logging").waitFor();
    expect(foldersWithALog().sort()).toEqual(["Inbox/saved by page two", saved]);
  });
});

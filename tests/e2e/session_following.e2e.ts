// The sessions of one program seen from several windows: a port opened, closed or opened again in one
// page is followed by every other page and by a pane popped out of it; a page loaded later shows each
// session as the program holds it (its recording or its stop, the tab order, the time connected); and
// a port another page of the same program holds is this program's, not another one's.
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page, WebSocketRoute } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { openPtyPair, type PtyPair } from "./support/pty";
import { recordedLines } from "./support/recordedLog";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox, type Vellox } from "./support/vellox";

let browser: Browser;
let vellox: Vellox;
const ports: PtyPair[] = [];
const RECORDED = ["r1", "r2", "r3", "r4"].map((name) => `Recorded/${name}`);

const vaultRoot = () => join(vellox.home, "Lumadorix", "Vault");
const newPage = () => openAppPage(browser, vellox.url);
const tabs = (p: Page) => p.locator('[role="tab"]');
const tab = (p: Page, key: string) => p.locator(`[role="tab"][data-session-key="${key}"]`);
const recordingBar = (p: Page, text: string) => p.locator(".vx-recbar", { hasText: text });
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const treeRow = (p: Page, id: string) => p.locator(`.vx-vault-row[data-node-id="${id}"]`);
const dialog = (p: Page, title: string) => p.locator(`[role=dialog][aria-label="${title}"]`);

async function tabKeys(p: Page): Promise<string[]> {
  return tabs(p).evaluateAll((all) => all.map((t) => t.getAttribute("data-session-key") ?? ""));
}

async function showTab(p: Page, key: string): Promise<void> {
  await tab(p, key).click();
  await p.locator(`[role="tab"][aria-selected="true"][data-session-key="${key}"]`).waitFor();
}

/** Closes a tab as a user does, letting its automatic recording go when asked. */
async function closeTab(p: Page, key: string): Promise<void> {
  await tab(p, key).locator('button[title="Close session"]').click();
  const ask = dialog(p, "Save this session log?");
  await Promise.race([ask.waitFor(), tab(p, key).waitFor({ state: "detached" })]);
  if (await ask.isVisible()) await ask.locator("button", { hasText: "Discard log" }).click();
  await tab(p, key).waitFor({ state: "detached" });
}

/** Seconds in the shown session's "Time connected" ("7s", "1m 5s"). */
async function secondsConnected(p: Page): Promise<number> {
  const text = (await p.locator('.vx-stats [title="Time connected"]').textContent()) ?? "";
  const match = /^(?:(\d+)m )?(\d+)s$/.exec(text.trim());
  if (!match) throw new Error(`not a time connected: ${text}`);
  return Number(match[1] ?? 0) * 60 + Number(match[2]);
}

/** The "Auto Log" folder the port records into, vault-relative, from its metadata on disk. */
function autoLogFolderOf(device: string): string | undefined {
  const autoLog = join(vaultRoot(), "Auto Log");
  const name = readdirSync(autoLog).find((folder) => {
    try {
      return JSON.parse(readFileSync(join(autoLog, folder, "metadata.json"), "utf8")).portName === device;
    } catch {
      return false;
    }
  });
  return name === undefined ? undefined : `Auto Log/${name}`;
}

/** The Auto Log folder a page's tree marks as recording for `device` now. */
async function liveFolderOf(p: Page, device: string): Promise<string> {
  const label = device.replace(/^\/dev\//, "").replaceAll("/", "-");
  const row = p.locator(`.vx-vault-row[data-node-id^="Auto Log/${label}_"]:has([title="Auto-logging (unsaved)"])`);
  await row.first().waitFor();
  return (await row.first().getAttribute("data-node-id")) ?? "";
}

/** The recording's lines in `folder` as it numbers them. */
const recordingLines = (folder: string) => recordedLines(join(vaultRoot(), folder, "log.jsonl"));

/** The line the comment `text` of a recording names, once stored. */
function commentLine(folder: string, text: string): number | undefined {
  try {
    const comments = JSON.parse(readFileSync(join(vaultRoot(), folder, "comments.json"), "utf8")) as Array<{ text: string; line: number }>;
    return comments.find((comment) => comment.text === text)?.line;
  } catch {
    return undefined;
  }
}

/** Comments the last console row holding `line`, as a user does. */
async function addComment(p: Page, line: string, text: string): Promise<void> {
  await consoleRow(p, line).last().click({ button: "right" });
  await p.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
  const editor = p.locator('[data-testid="comment-editor"] textarea');
  await editor.fill(text);
  await editor.press("Control+Enter");
  await consoleRow(p, line).last().locator(`.vx-console-dot-set[title="${text}"]`).waitFor();
}

/** A finished recording of two lines, as a session folder of the vault. */
function writeRecording(vault: string, id: string): void {
  const folder = join(vault, id);
  mkdirSync(folder, { recursive: true });
  const lines = ["first", "second"].map((data, i) => JSON.stringify({ data: `${data}\r\n`, dir: "rx", hex: null, ts: 1_700_000_000_000 + i }));
  writeFileSync(join(folder, "log.jsonl"), lines.join("\n") + "\n");
  writeFileSync(
    join(folder, "metadata.json"),
    JSON.stringify({ id: `s_${id.slice(-2)}`, name: id, portName: "/dev/ttyREC", deviceId: null, baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, startedAt: 1_700_000_000_000, endedAt: 1_700_000_000_001, lineCount: 2, byteCount: 14 }),
  );
}

beforeAll(async () => {
  browser = await launchBrowser();
  for (let i = 0; i < 11; i++) ports.push(await openPtyPair());
  vellox = await startVellox({ extraPorts: ports.map((port) => port.device) });
  for (const id of RECORDED) writeRecording(vaultRoot(), id);
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
  await vellox?.stop();
  for (const port of ports) await port.close();
});

describe("sessions followed across windows", () => {
  it("a port opened in one page gets a tab in a page loaded before; closed there, it goes everywhere; opened again, it is a fresh tab", async () => {
    const port = ports[0]!;
    const key = port.device;
    const one = await newPage();
    const two = await newPage();
    await openPortFromToolbar(one, key);
    await tab(two, key).waitFor();
    await showTab(two, key);
    await port.write("OLD line of the first opening\r\n");
    await consoleRow(two, "OLD line").waitFor();

    const opened = one.context().waitForEvent("page");
    await showTab(one, key);
    await one.locator('button[title="Pop out into its own window"]').click();
    const detached = await opened;
    await detached.waitForLoadState();
    await recordingBar(detached, "Auto-logging").waitFor();

    await closeTab(one, key);
    await tab(two, key).waitFor({ state: "detached" });
    await two.locator('[data-testid="status-count"]', { hasText: "0 sessions" }).waitFor();
    // The pane window says its session is over, and offers nothing that would act on the port.
    await detached.locator(".vx-empty", { hasText: "This session was closed in another window." }).waitFor();
    expect(await detached.locator(".vx-recbar").count()).toBe(0);
    expect(await detached.locator("textarea, input[type=text]").count()).toBe(0);

    await openPortFromToolbar(one, key);
    await tab(two, key).waitFor();
    await showTab(two, key);
    for (const line of ["NEW line of the second opening", "temp 20", "temp 21", "temp 20"]) await port.write(`${line}\r\n`);
    await consoleRow(two, "temp 21").waitFor();
    await eventually(async () => (await consoleRow(two, "temp 20").count()) === 2, "both readings of 20 shown");
    expect(await consoleRow(two, "OLD line").count()).toBe(0);
    expect(await tabKeys(two)).toEqual([key]);
    await recordingBar(two, "Auto-logging — not saved to vault").waitFor();

    // A comment in the followed tab names the line the new recording holds it on.
    const folder = await liveFolderOf(two, key);
    await addComment(two, "temp 20", "the second 20");
    await eventually(() => commentLine(folder, "the second 20") !== undefined, "the comment stored");
    expect(commentLine(folder, "the second 20")).toBe(recordingLines(folder).lastIndexOf("temp 20"));
    await closeTab(two, key);
    await tab(one, key).waitFor({ state: "detached" });
    for (const page of [one, two, detached]) await page.context().close();
  });

  it("a page loaded after a stop offers to resume and claims no recording", async () => {
    const port = ports[1]!;
    const key = port.device;
    const one = await newPage();
    await openPortFromToolbar(one, key);
    await recordingBar(one, "Auto-logging — not saved to vault").locator("button", { hasText: "Discard" }).click();
    await recordingBar(one, "Not logging").waitFor();
    const folder = autoLogFolderOf(key);
    expect(folder).toBeDefined();

    const two = await newPage();
    await tab(two, key).waitFor();
    await showTab(two, key);
    const resume = recordingBar(two, "Not logging").locator(`button[title="Resume logging to ${folder}"]`);
    await resume.waitFor();
    expect(await recordingBar(two, "Auto-logging").count()).toBe(0);
    expect(await two.locator(".vx-statusbar", { hasText: "logging" }).count()).toBe(0);

    await resume.click();
    for (const page of [one, two]) await recordingBar(page, "Auto-logging — not saved to vault").waitFor();
    await closeTab(two, key);
    for (const page of [one, two]) await page.context().close();
  });

  it("beyond the session limit the live row opens the live session, and Open of a port another page holds shows it", async () => {
    const [rowPort, openPort] = [ports[2]!, ports[3]!];
    const full = await newPage();
    for (const id of RECORDED) {
      await treeRow(full, id).click();
      await tab(full, id).waitFor();
    }
    const other = await newPage();
    await openPortFromToolbar(other, rowPort.device);
    await openPortFromToolbar(other, openPort.device);
    await recordingBar(other, "Auto-logging").waitFor();
    let folder: string | undefined;
    await eventually(() => (folder = autoLogFolderOf(rowPort.device)) !== undefined, "the live recording on disk");
    await treeRow(full, folder!).locator('[title="Auto-logging (unsaved)"]').waitFor();
    expect(await tabKeys(full)).toEqual(RECORDED);

    // Its recording's row opens the session itself, live, as a fifth tab.
    await treeRow(full, folder!).click();
    await tab(full, rowPort.device).waitFor();
    await recordingBar(full, "Auto-logging — not saved to vault").waitFor();
    await rowPort.write("LIVE line after the row was opened\r\n");
    await consoleRow(full, "LIVE line").waitFor();
    expect(await full.locator(".vx-recbar", { hasText: "Read-only" }).count()).toBe(0);

    // With room again, Open of the port the other page holds shows that session.
    for (const id of RECORDED.slice(0, 2)) await closeTab(full, id);
    await openPortFromToolbar(full, openPort.device);
    await tab(full, openPort.device).waitFor();
    await full.locator(`[role="tab"][aria-selected="true"][data-session-key="${openPort.device}"]`).waitFor();
    await openPort.write("HELD by the other page\r\n");
    await consoleRow(full, "HELD by").waitFor();
    expect(await full.locator(".vx-error-bar").count()).toBe(0);

    for (const port of [rowPort, openPort]) await closeTab(other, port.device);
    for (const page of [full, other]) await page.context().close();
  });

  it("a page loaded later shows the tabs in the order they were opened, each connected since its opening", async () => {
    const opened = ports.slice(4, 7);
    const one = await newPage();
    for (const port of opened) {
      await openPortFromToolbar(one, port.device);
      await tab(one, port.device).waitFor();
    }
    // The last one opened is shown: every session has been open that long at least.
    await eventually(async () => (await secondsConnected(one)) >= 3, "three seconds connected");

    const two = await newPage();
    for (const port of opened) await tab(two, port.device).waitFor();
    expect(await tabKeys(two)).toEqual(opened.map((port) => port.device));
    for (const port of opened) {
      await showTab(two, port.device);
      expect(await secondsConnected(two)).toBeGreaterThanOrEqual(3);
    }
    for (const port of opened) await closeTab(two, port.device);
    for (const page of [one, two]) await page.context().close();
  });

  it("a pane popped out offers no Save to Vault it cannot show, while the main window does", async () => {
    const port = ports[7]!;
    const main = await newPage();
    await openPortFromToolbar(main, port.device);
    await recordingBar(main, "Auto-logging — not saved to vault").locator("button", { hasText: "Save to Vault" }).waitFor();
    const opened = main.context().waitForEvent("page");
    await main.locator('button[title="Pop out into its own window"]').click();
    const detached = await opened;
    await detached.waitForLoadState();
    const bar = recordingBar(detached, "Auto-logging — not saved to vault");
    await bar.waitFor();
    expect(await bar.locator("button", { hasText: "Save to Vault" }).count()).toBe(0);
    await bar.locator("button", { hasText: "Discard" }).waitFor();
    await showTab(main, port.device);
    await closeTab(main, port.device);
    await main.context().close();
  });

  it("a page that missed events while its event link was down asks the program what it holds", async () => {
    const [stays, goes, comes] = ports.slice(8, 11) as [PtyPair, PtyPair, PtyPair];
    const one = await newPage();
    for (const port of [stays, goes]) await openPortFromToolbar(one, port.device);

    // The second page's events pass through here: while deaf, none reach it.
    let deaf = false;
    let link: WebSocketRoute | undefined;
    const context = await newContext(browser);
    await context.routeWebSocket(/\/events/, (page) => {
      const server = page.connectToServer();
      server.onMessage((message) => {
        if (!deaf) page.send(message);
      });
      link = page;
    });
    const two = await context.newPage();
    await two.goto(vellox.url);
    for (const port of [stays, goes]) await tab(two, port.device).waitFor();

    deaf = true;
    await closeTab(one, goes.device);
    await openPortFromToolbar(one, comes.device);
    await tab(one, comes.device).waitFor();
    deaf = false;
    // The link drops; the page opens another and sets its tabs by what the program holds.
    await link!.close();
    await tab(two, comes.device).waitFor();
    await tab(two, goes.device).waitFor({ state: "detached" });
    expect(await tabKeys(two)).toEqual([stays.device, comes.device]);
    await showTab(two, comes.device);
    await comes.write("HEARD after the gap\r\n");
    await consoleRow(two, "HEARD after").waitFor();

    for (const port of [stays, comes]) await closeTab(one, port.device);
    for (const page of [one, two]) await page.context().close();
  });
});

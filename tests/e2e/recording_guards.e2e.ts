// A live recording is safe from every control that could take it away: a second program started on
// the same home, the vault browser's Backspace and "Delete…", and a rename from the tree; each refusal
// reaches the window's error bar, and the recording goes on. A port the other program holds makes no
// recording at all.
import { existsSync, mkdirSync, readdirSync, watch, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";
import { installTransport, type TransportWindow } from "./support/transportInPage";
import { receivedText } from "./support/recordedLog";

const LIVE_DELETE = "Delete failed: Cannot delete a folder while it contains an active recording";
const LIVE_RENAME = "Rename failed: Cannot rename a folder while it contains an active recording";
const heldBy = (device: string) => `Device or resource busy: another program, or another instance of Vellox, holds ${device}`;

let browser: Browser;

const onDisk = (home: string, ...parts: string[]) => join(home, "Lumadorix", "Vault", ...parts);
const row = (p: Page, id: string) => p.locator(`.vx-vault-row[data-node-id="${id}"]`);
const menuItem = (p: Page, label: string) => p.locator(".vx-vault-menu [role=menuitem]", { hasText: label });
const dialog = (p: Page, title: string) => p.locator(`[role=dialog][aria-label="${title}"]`);
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const errorBar = (p: Page) => p.locator(".vx-error-bar .vx-error-text");

async function eventually(check: () => boolean | Promise<boolean>, what: string, ms = 15_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

/** Waits until the window's error bar says `text`. */
async function errorBarSays(p: Page, text: string, ms?: number): Promise<void> {
  await eventually(async () => (await errorBar(p).allTextContents()).includes(text), `the error bar to say "${text}"`, ms);
}

async function newPage(vellox: Vellox): Promise<Page> {
  const page = await (await newContext(browser)).newPage();
  await page.goto(vellox.url);
  await page.locator('[data-testid="vault-browser"]').waitFor();
  return page;
}

/** Opens `device` and answers the Auto Log folder it records into, once the tree shows it. */
async function openRecording(p: Page, device: string): Promise<string> {
  await openPortFromToolbar(p, device);
  await p.locator(`[role="tab"][data-session-key="${device}"]`).waitFor();
  const unsaved = p.locator('.vx-vault-row:has([title="Auto-logging (unsaved)"])');
  await unsaved.first().waitFor();
  return (await unsaved.first().getAttribute("data-node-id")) ?? "";
}

/** The received text of a recording on disk. */
const recordedText = (home: string, folder: string) => receivedText(onDisk(home, folder, "log.jsonl"));

/** Writes `text` to the device and waits until the recording on disk holds it. */
async function stillRecords(port: PtyPair, home: string, folder: string, text: string): Promise<void> {
  await port.write(`${text}\r\n`);
  await eventually(() => recordedText(home, folder).includes(text), `"${text}" in the recording`);
}

/** `command` called from the page as the bindings call it (after `installTransport`): "done", or the refusal's text. */
async function invokeIn(p: Page, command: string, args: Record<string, unknown>): Promise<string> {
  return p.evaluate(
    ([command, args]) => {
      const t = (window as unknown as TransportWindow).__velloxTransport;
      // Only the refusal is looked at: whatever the command answers is "done".
      return t.invoke(command, args, t.anything).then(
        () => "done",
        (failure: unknown) => String(failure),
      );
    },
    [command, args] as const,
  );
}

/** "Delete…" then "Delete" in the row's context menu. */
async function deleteFromMenu(p: Page, id: string): Promise<void> {
  await row(p, id).click({ button: "right" });
  await menuItem(p, "Delete…").click();
  await p.locator(".vx-vault-confirm", { hasText: "Delete permanently?" }).locator("button", { hasText: "Delete" }).click();
}

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
});

describe("a second program on the same home", () => {
  let port: PtyPair;
  let first: Vellox;
  let second: Vellox;

  beforeAll(async () => {
    port = await openPtyPair();
    first = await startVellox({ extraPorts: [port.device] });
    second = await startVellox({ extraPorts: [port.device], home: first.home });
  });

  afterAll(async () => {
    await second?.stop();
    await first?.stop();
    await port?.close();
  });

  it("neither offers nor discards nor deletes the first one's live recording, and says who holds its port", async () => {
    const pageA = await newPage(first);
    const live = await openRecording(pageA, port.device);
    await stillRecords(port, first.home, live, "before the second program");
    // A recording an earlier run really left behind.
    mkdirSync(onDisk(first.home, "Auto Log", "left behind"), { recursive: true });
    writeFileSync(onDisk(first.home, "Auto Log", "left behind", "metadata.json"), "{}");

    const pageB = await newPage(second);
    const offer = dialog(pageB, "Unsaved sessions found");
    await offer.waitFor();
    expect(await offer.textContent()).toContain("Found 1 unsaved auto-log session from a previous run.");
    await offer.locator("button", { hasText: "Discard all" }).click();
    await offer.waitFor({ state: "detached" });
    await eventually(() => !existsSync(onDisk(first.home, "Auto Log", "left behind")), "the left-behind recording to go");
    expect(existsSync(onDisk(first.home, live, "metadata.json"))).toBe(true);

    // Neither the commands nor the vault browser of the second program take it away.
    await installTransport(pageB);
    expect(await invokeIn(pageB, "discard_autolog", { relPath: live })).toContain("Cannot discard a recording that is still running");
    expect(await invokeIn(pageB, "recover_autolog_orphan", { relPath: live, newName: "taken" })).toContain(
      "Cannot move a folder while it contains an active recording",
    );
    await deleteFromMenu(pageB, live);
    await errorBarSays(pageB, LIVE_DELETE);
    await row(pageB, live).waitFor();
    expect(existsSync(onDisk(first.home, live, "metadata.json"))).toBe(true);

    // Its port is held by the first program, and the refusal says so.
    await openPortFromToolbar(pageB, port.device);
    await errorBarSays(pageB, heldBy(port.device), 30_000);
    expect(await pageB.locator(`[role="tab"][data-session-key="${port.device}"]`).count()).toBe(0);

    // The first program records on, untroubled.
    await stillRecords(port, first.home, live, "after the second program");
    await consoleRow(pageA, "after the second program").waitFor();
    expect(await pageA.locator(".vx-recbar", { hasText: "write failed" }).count()).toBe(0);
    expect(await errorBar(pageA).count()).toBe(0);
  });
});

describe("a port that another program on the same home holds", () => {
  let port: PtyPair;
  let first: Vellox;
  let second: Vellox;

  beforeAll(async () => {
    port = await openPtyPair();
    first = await startVellox({ extraPorts: [port.device] });
    second = await startVellox({ extraPorts: [port.device], home: first.home });
  });

  afterAll(async () => {
    await second?.stop();
    await first?.stop();
    await port?.close();
  });

  it("makes no recording folder at any moment of the refused open, and says who holds it", async () => {
    const pageA = await newPage(first);
    const live = await openRecording(pageA, port.device);
    const autoLog = onDisk(first.home, "Auto Log");
    const before = readdirSync(autoLog).sort();
    expect(before).toEqual([live.slice("Auto Log/".length)]);

    const pageB = await newPage(second);
    // Every name made in Auto Log while the second program tries the port, as the kernel reports it,
    // and the folder as the disk has it, looked at over and over until the refusal shows.
    const seen = new Set<string>();
    const watcher = watch(autoLog, (_event, name) => {
      if (name !== null) seen.add(name.toString());
    });
    try {
      await openPortFromToolbar(pageB, port.device);
      await eventually(async () => {
        for (const name of readdirSync(autoLog)) seen.add(name);
        return (await errorBar(pageB).allTextContents()).includes(heldBy(port.device));
      }, "the refusal in the error bar", 30_000);
    } finally {
      watcher.close();
    }
    expect([...seen].sort()).toEqual(before);
    expect(readdirSync(autoLog).sort()).toEqual(before);
    expect(await pageB.locator(`[role="tab"][data-session-key="${port.device}"]`).count()).toBe(0);
    await stillRecords(port, first.home, live, "after the refused open");
  });
});

describe("a live recording in the vault browser", () => {
  let port: PtyPair;
  let vellox: Vellox;
  let page: Page;
  let live = "";

  beforeAll(async () => {
    port = await openPtyPair();
    vellox = await startVellox({ extraPorts: [port.device] });
    page = await newPage(vellox);
    live = await openRecording(page, port.device);
    await stillRecords(port, vellox.home, live, "first reading");
  });

  afterAll(async () => {
    await vellox?.stop();
    await port?.close();
  });

  it("survives Backspace on its row and Delete… on Auto Log, each refusal shown in the error bar", async () => {
    await row(page, live).click();
    await page.keyboard.press("Backspace");
    await errorBarSays(page, LIVE_DELETE);
    await page.locator(".vx-error-close").click();

    await deleteFromMenu(page, "Auto Log");
    await errorBarSays(page, LIVE_DELETE);
    await row(page, live).waitFor();
    expect(existsSync(onDisk(vellox.home, live, "metadata.json"))).toBe(true);

    // The click on its row showed the live session: the port's tab goes on with the data.
    await stillRecords(port, vellox.home, live, "after the deletes");
    await page.locator(`[role="tab"][data-session-key="${port.device}"]`).click();
    await consoleRow(page, "after the deletes").waitFor();
    expect(recordedText(vellox.home, live)).toContain("first reading");
    expect(await page.locator(".vx-recbar", { hasText: "write failed" }).count()).toBe(0);
  });

  it("refuses a rename from the tree in the error bar", async () => {
    await row(page, "Auto Log").click({ button: "right" });
    await menuItem(page, "Rename").click();
    await page.locator(".vx-vault-rename").fill("Elsewhere");
    await page.locator(".vx-vault-rename").press("Enter");
    await errorBarSays(page, LIVE_RENAME);
    await row(page, "Auto Log").waitFor();
    expect(existsSync(onDisk(vellox.home, "Elsewhere"))).toBe(false);
    await stillRecords(port, vellox.home, live, "after the rename");
  });
});

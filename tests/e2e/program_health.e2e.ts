// What a page tells when things go wrong under it and right again: a recording's disk that fills and
// gets room again, a device that stops taking a long line part way, and the program killed under an
// open page.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { openPortFromToolbar } from "./support/toolbar";
import { startVellox, type Vellox } from "./support/vellox";

let browser: Browser;

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
});

async function newPage(vellox: Vellox): Promise<Page> {
  const page = await (await newContext(browser)).newPage();
  await page.goto(vellox.url);
  await page.locator('[data-testid="vault-browser"]').waitFor();
  return page;
}

const tab = (page: Page, device: string) => page.locator(`[role="tab"][data-session-key="${device}"]`);
const errorBar = (page: Page) => page.locator(".vx-error-bar .vx-error-text");
const recordingBar = (page: Page) => page.locator(".vx-recbar");

/** The lines of a recording's log, parsed. */
function logEntries(file: string): Array<{ data: string; dir: string; hex: string }> {
  if (!existsSync(file)) return [];
  return readFileSync(file, "utf8")
    .split("\n")
    .filter((line) => line !== "")
    .map((line) => JSON.parse(line) as { data: string; dir: string; hex: string });
}

async function eventually<T>(check: () => T | undefined | Promise<T | undefined>, what: string, ms = 30_000): Promise<T> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value !== undefined) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe("a page over a program that keeps running", () => {
  let vellox: Vellox;
  let home: string;
  let autoLog: string;
  let mounted = false;
  const ports: PtyPair[] = [];

  beforeAll(async () => {
    // The automatic recordings live on a small disk of their own, which the journeys fill.
    home = mkdtempSync(join(tmpdir(), "vellox-e2e-health-"));
    autoLog = join(home, "Lumadorix", "Vault", "Auto Log");
    mkdirSync(autoLog, { recursive: true });
    mounted = spawnSync("mount", ["-t", "tmpfs", "-o", "size=256k", "tmpfs", autoLog]).status === 0;
    ports.push(await openPtyPair(), await openPtyPair());
    vellox = await startVellox({ home, extraPorts: ports.map((p) => p.device) });
  });

  afterAll(async () => {
    await vellox?.stop();
    for (const port of ports) await port.close();
    if (mounted) spawnSync("umount", ["-l", autoLog]);
    rmSync(home, { recursive: true, force: true });
  });

  /** The log of the one recording under Auto Log whose metadata names `device`. */
  const recordingLog = (device: string) =>
    eventually(() => {
      for (const name of readdirSync(autoLog)) {
        const meta = join(autoLog, name, "metadata.json");
        if (existsSync(meta) && (JSON.parse(readFileSync(meta, "utf8")) as { portName: string }).portName === device) {
          return join(autoLog, name, "log.jsonl");
        }
      }
      return undefined;
    }, `the recording of ${device}`);

  it("takes the write-failed texts away once the full disk has room again", async (context) => {
    if (!mounted) context.skip("cannot mount a small disk here");
    const [port] = ports;
    const page = await newPage(vellox);
    await openPortFromToolbar(page, port.device);
    await recordingBar(page).filter({ hasText: "Auto-logging" }).waitFor();
    const log = await recordingLog(port.device);
    await port.write("before the disk fills\r\n");
    await eventually(() => (logEntries(log).some((e) => e.data.includes("before the disk fills")) ? true : undefined), "the first line on disk");

    // The disk fills up: a file takes every byte there is left.
    const filler = join(autoLog, "filler.bin");
    try {
      writeFileSync(filler, Buffer.alloc(512 * 1024));
    } catch {
      // no space left: that was the point
    }
    // The log's last page may still take a few lines: lines go on until one does not fit.
    const failure = errorBar(page).filter({ hasText: `${port.device}: recording write failed: No space left on device` });
    for (let i = 0; i < 40 && (await failure.count()) === 0; i++) {
      const line = `while the disk is full ${i} ${"x".repeat(1000)}`;
      await port.write(`${line}\r\n`);
      await page.locator(".vx-console-row", { hasText: `while the disk is full ${i} ` }).waitFor();
    }
    await failure.waitFor();
    await recordingBar(page).filter({ hasText: "write failed: No space left on device" }).waitFor();

    // Room again: the next line is written, and neither bar says otherwise any more.
    rmSync(filler);
    await port.write("after the disk has room\r\n");
    await page.locator(".vx-console-row", { hasText: "after the disk has room" }).waitFor();
    await eventually(() => (logEntries(log).some((e) => e.data.includes("after the disk has room")) ? true : undefined), "the line after on disk");
    await recordingBar(page).filter({ hasText: "write failed" }).waitFor({ state: "detached" });
    await errorBar(page).filter({ hasText: "recording write failed" }).waitFor({ state: "detached" });
    await recordingBar(page).filter({ hasText: "Auto-logging" }).waitFor();
  });

  it("shows and counts the part of a long line a device took before it stopped reading, and keeps the rest to send", async () => {
    const port = ports[1];
    const page = await newPage(vellox);
    await openPortFromToolbar(page, port.device);
    await tab(page, port.device).waitFor();
    await recordingBar(page).filter({ hasText: "Auto-logging" }).waitFor();
    const log = await recordingLog(port.device);

    // Nobody reads the device's other end: it takes what fits in its buffers, then stops.
    const text = Array.from({ length: 6000 }, (_, i) => String(i % 10_000).padStart(10, "-")).join("");
    expect(text.length).toBe(60_000);
    const field = page.locator('input[aria-label="Send to device"]');
    await field.fill(text);
    await field.press("Enter");

    const message = await errorBar(page).filter({ hasText: "Send timed out" }).textContent();
    const sentLine = await eventually(() => logEntries(log).find((e) => e.dir === "tx"), "the sent part in the recording");
    const sent = sentLine.hex.split(" ").length;
    expect(sent).toBeGreaterThan(0);
    expect(sent).toBeLessThan(text.length);
    expect(sentLine.data).toBe(text.slice(0, sent));
    expect(message).toBe(`Send timed out: ${sent.toLocaleString("en-US")} of 60,001 bytes sent`);

    // The pane shows the part as a sent line and counts it; the field keeps only what did not go out.
    const row = page.locator('.vx-console-row[data-direction="tx"]');
    await row.waitFor();
    expect((await row.textContent()) ?? "").toContain(text.slice(sent - 40, sent));
    await page
      .locator('[data-testid="stats-bar"]')
      .filter({ hasText: `${sent < 1024 ? `${sent} B` : `${(sent / 1024).toFixed(1)} KB`} TX` })
      .waitFor();
    expect(await field.inputValue()).toBe(text.slice(sent));
  });

  it("says what a page missed while its event connection was cut, and comes back whole on Reload", async () => {
    const [port] = ports;
    const page = await newPage(vellox);
    await tab(page, port.device).waitFor();

    // The program drops the connection that brings the page its events, and goes on.
    const dropped = await fetch(`${vellox.origin}/ipc/${encodeURIComponent("plugin:window|close")}`, {
      method: "POST",
      headers: { "X-Vellox-Token": vellox.token, "X-Vellox-Window": "main", "Content-Type": "application/json" },
      body: JSON.stringify({ label: "main" }),
    });
    expect(dropped.status).toBe(200);
    const back = page.locator('.vx-link-bar[data-link="back"]');
    await back.waitFor();
    expect(await back.textContent()).toContain("This page missed what happened meanwhile");
    expect(await page.locator('.vx-link-bar[data-link="lost"]').count()).toBe(0);
    expect(await tab(page, port.device).locator(".vx-tab-dot").getAttribute("data-status")).toBe("connected");

    await back.locator("button", { hasText: "Reload" }).click();
    await back.waitFor({ state: "detached" });
    await tab(page, port.device).click();
    await port.write("after the reload\r\n");
    await page.locator(".vx-console-row", { hasText: "after the reload" }).waitFor();
  });
});

describe("a page whose program is killed", () => {
  it("says at once that nothing is shown or recorded, claims no recording, and tells a program started again from the one before", async () => {
    const port = await openPtyPair();
    const home = mkdtempSync(join(tmpdir(), "vellox-e2e-killed-"));
    const first = await startVellox({ home, extraPorts: [port.device] });
    let second: Vellox | null = null;
    try {
      const page = await newPage(first);
      await openPortFromToolbar(page, port.device);
      await recordingBar(page).filter({ hasText: "Auto-logging" }).waitFor();
      await page.locator(".vx-statusbar", { hasText: "● auto-logging" }).waitFor();
      await port.write("before the kill\r\n");
      await page.locator(".vx-console-row", { hasText: "before the kill" }).waitFor();
      expect(await page.locator(".vx-link-bar").count()).toBe(0);

      first.process.kill("SIGKILL");
      const banner = page.locator('.vx-link-bar[data-link="lost"]');
      await banner.waitFor();
      expect(await banner.textContent()).toContain("Nothing new is shown here and nothing is recorded.");
      expect(await banner.textContent()).toContain("Start Vellox again and open the new address it prints.");
      await recordingBar(page).filter({ hasText: "Not recording — the program does not answer" }).waitFor();
      expect(await recordingBar(page).filter({ hasText: "Auto-logging" }).count()).toBe(0);
      expect(await tab(page, port.device).locator(".vx-tab-dot").getAttribute("data-status")).toBe("unreachable");
      expect(await page.locator(".vx-statusbar", { hasText: "logging" }).count()).toBe(0);
      expect(await page.locator('[title="Auto-logging (unsaved)"]').count()).toBe(0);
      expect(await page.locator('input[aria-label="Send to device"]').isDisabled()).toBe(true);

      // Started again on the same address, the program answers to its new key only: the page says so.
      second = await startVellox({ home, port: first.port, extraPorts: [port.device] });
      await page.locator('.vx-link-bar[data-link="refused"]', { hasText: "Open the new address Vellox printed." }).waitFor();
      expect(await tab(page, port.device).locator(".vx-tab-dot").getAttribute("data-status")).toBe("unreachable");
    } finally {
      await second?.stop();
      await first.stop();
      await port.close();
      rmSync(home, { recursive: true, force: true });
    }
  });
});

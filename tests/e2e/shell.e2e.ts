import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { afterEach, describe, expect, it } from "vitest";
import type { Page } from "playwright-core";
import { display_port_name } from "../../ui/shell/constants";
import { startShell, type ShellRun } from "./shellHarness";
import { eventually } from "./support/eventually";

let run: ShellRun | null = null;

afterEach(async () => {
  await run?.stop();
  run = null;
});

async function until(page: Page, selector: string, expected: string | RegExp, ms = 10_000): Promise<void> {
  const deadline = Date.now() + ms;
  for (;;) {
    const value = await page
      .locator(selector)
      .first()
      .textContent({ timeout: 500 })
      .catch(() => null);
    if (value !== null && (typeof expected === "string" ? value === expected : expected.test(value))) return;
    if (Date.now() > deadline) throw new Error(`${selector}: expected ${String(expected)}, found ${String(value)}`);
    await page.waitForTimeout(50);
  }
}

/** Closes a tab whose session records into "Auto Log": the question is answered with "Discard log". */
/** Closes a session's tab, discarding its log, and waits until the log is gone from the vault. */
async function closeRecordedTab(page: Page, device: string, home: string): Promise<void> {
  const autoLog = join(home, "Lumadorix", "Vault", "Auto Log");
  const recordings = () => (existsSync(autoLog) ? readdirSync(autoLog).length : 0);
  const before = recordings();
  await page.locator(`[role="tab"][data-session-key="${device}"] button[title="Close session"]`).click();
  await page.locator('[role=dialog][aria-label="Save this session log?"] button', { hasText: "Discard log" }).click();
  // The tab goes with the port's close; the discarded folder follows it.
  await eventually(() => recordings() < before, "the discarded log gone from Auto Log");
}

async function openPort(page: Page, device: string, settings?: { baud: string; dataBits: string; parity: string; stopBits: string }) {
  await page.locator('select[aria-label="Port"]').selectOption(device);
  if (settings) {
    await page.locator('select[aria-label="Baud rate"]').selectOption(settings.baud);
    await page.locator('select[title="Data bits"]').selectOption(settings.dataBits);
    await page.locator('select[title="Parity"]').selectOption(settings.parity);
    await page.locator('select[title="Stop bits"]').selectOption(settings.stopBits);
  }
  await page.locator("button.vx-open-btn").click();
  await page.locator(`[role="tab"][data-session-key="${device}"]`).waitFor();
}

describe("main window", () => {
  it("lists the virtual ports, opens two sessions with their settings, counts received data and closes", async () => {
    run = await startShell(2);
    const { page, ports } = run;
    const [a, b] = ports as [(typeof ports)[0], (typeof ports)[0]];
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });
    await page.locator(`select[aria-label="Port"] option[value="${b.device}"]`).waitFor({ state: "attached" });

    await openPort(page, a.device, { baud: "9600", dataBits: "7", parity: "even", stopBits: "2" });
    await until(page, ".vx-statusbar", /9600 7E2/);
    await openPort(page, b.device, { baud: "115200", dataBits: "8", parity: "none", stopBits: "1" });
    await until(page, ".vx-sessions-count", "2/4");
    await until(page, ".vx-statusbar", /115200 8N1/);
    expect(await page.locator('[role="tab"]').count()).toBe(2);

    await b.write("hello\r\nwor");
    await b.write("ld\r\n");
    await until(page, '[data-testid="status-lines"]', "2 lines");
    await until(page, '[data-testid="status-rx"]', "14 B RX");
    await until(page, ".vx-main-area", /world/);

    await page.locator(`[role="tab"][data-session-key="${a.device}"]`).click();
    await until(page, '[data-testid="status-lines"]', "0 lines");
    await a.write("x".repeat(2000) + "\n");
    await until(page, '[data-testid="status-rx"]', "2.0 KB RX");

    await closeRecordedTab(page, a.device, run.home);
    await until(page, '[data-testid="status-count"]', "1 session");
    await until(page, ".vx-sessions-count", "1/4");
    // The remaining session becomes the active one.
    await until(page, '[data-testid="status-port"]', display_port_name(b.device));
  });

  it("opens with Ctrl+K up to four sessions and then reports the limit", async () => {
    run = await startShell(5);
    const { page, ports } = run;
    const last = ports[4];
    if (!last) throw new Error("five ports expected");
    await page.locator(`select[aria-label="Port"] option[value="${last.device}"]`).waitFor({ state: "attached" });
    for (const [i, port] of ports.slice(0, 4).entries()) {
      await page.locator('select[aria-label="Port"]').selectOption(port.device);
      // The shortcut is left alone while a form field has the focus (nothing to wait for: give it time).
      await page.locator('select[aria-label="Port"]').focus();
      await page.keyboard.press("Control+k");
      await page.waitForTimeout(300);
      expect(await page.locator('[role="tab"]').count()).toBe(i);
      await page.locator(".vx-statusbar").click();
      await page.keyboard.press("Control+k");
      await page.locator(`[role="tab"][data-session-key="${port.device}"]`).waitFor();
    }
    await until(page, ".vx-sessions-count", "4/4");
    await page.locator('select[aria-label="Port"]').selectOption(last.device);
    expect(await page.locator("button.vx-open-btn").isDisabled()).toBe(true);
    await page.locator(".vx-statusbar").click();
    await page.keyboard.press("Control+k");
    await until(page, ".vx-error-bar .vx-error-text", "Maximum 4 connections reached");
    expect(await page.locator('[role="tab"]').count()).toBe(4);
  });

  it("shows a lost port's message and marks its tab waiting", async () => {
    run = await startShell(1);
    const { page, ports } = run;
    const [a] = ports as [(typeof ports)[0]];
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });
    await openPort(page, a.device);
    await a.write("alive\n");
    await until(page, '[data-testid="status-lines"]', "1 lines");
    await a.close(); // the device goes away, as an unplugged adapter does
    await until(page, ".vx-error-bar .vx-error-text", new RegExp(`^${a.device.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}: .+`));
    await page.locator(`[role="tab"][data-session-key="${a.device}"] .vx-tab-dot[data-status="waiting"]`).waitFor();
  });

  it("keeps settings and per-port memory across a reload and reads bad stored values as defaults", async () => {
    run = await startShell(1);
    const { page, ports } = run;
    const [a] = ports as [(typeof ports)[0]];
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });

    await page.locator('button[title="Settings"]').click();
    await page.locator('button[title="Light mode"]').click();
    await page.locator('select[aria-label="Default baud rate"]').selectOption("9600");
    await page.locator('.vx-stepper button:has-text("+")').click();
    await page.locator(".vx-modal-footer button:has-text('Close')").click();
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");

    await openPort(page, a.device, { baud: "57600", dataBits: "7", parity: "odd", stopBits: "1" });
    await closeRecordedTab(page, a.device, run.home);
    await until(page, '[data-testid="status-count"]', "0 sessions");

    await page.reload();
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });
    expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe("light");
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue("--terminal-font-size"))).toBe("14px");
    // Picking the port brings back its remembered settings (the machine's own ports may be listed first).
    await page.locator('select[aria-label="Port"]').selectOption(a.device);
    expect(await page.locator('select[aria-label="Baud rate"]').inputValue()).toBe("57600");
    expect(await page.locator('select[title="Data bits"]').inputValue()).toBe("7");
    expect(await page.locator('select[title="Parity"]').inputValue()).toBe("odd");
    await page.locator('button[title="Settings"]').click();
    expect(await page.locator('select[aria-label="Default baud rate"]').inputValue()).toBe("9600");
    await page.locator(".vx-modal-footer button:has-text('Close')").click();

    // Hand-edited values of the wrong shape: the window starts with defaults and opens the port normally.
    await page.evaluate((device) => {
      localStorage.setItem("serial_port_config", JSON.stringify({ [device]: { baudRate: "fast", dataBits: null } }));
      localStorage.setItem("serial_default_baud", "abc");
      localStorage.setItem("serial_font_size", "{}");
      localStorage.setItem("serial_sidebar_width", "wide");
    }, a.device);
    await page.reload();
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });
    expect(await page.locator('select[aria-label="Baud rate"]').inputValue()).toBe("115200");
    expect(await page.locator(".vx-sidebar").evaluate((e) => e.getBoundingClientRect().width)).toBe(260);
    await openPort(page, a.device);
    await until(page, ".vx-statusbar", /115200 8N1/);
    expect(await page.locator(".vx-error-bar").count()).toBe(0);
  });

  it("pops a session out into a window of its own that follows the port", async () => {
    run = await startShell(1);
    const { page, ports, context } = run;
    const [a] = ports as [(typeof ports)[0]];
    await page.locator(`select[aria-label="Port"] option[value="${a.device}"]`).waitFor({ state: "attached" });
    await openPort(page, a.device);
    await a.write("before the pop-out\n");
    await until(page, '[data-testid="status-lines"]', "1 lines");

    const popup = context.waitForEvent("page");
    await page.locator('button[title="Pop out into its own window"]').click();
    const pane = await popup;
    await pane.waitForLoadState();
    expect(await pane.evaluate(() => window.name)).toMatch(/^pane-\d+$/);
    await until(pane, ".vx-detached-header", new RegExp(a.device.split("/").pop() ?? ""));
    await until(pane, ".vx-main-area", /before the pop-out/);
    // The main window moved on to the empty state, and the hand-over record was taken.
    await page.locator(".vx-empty").waitFor();
    expect(await page.evaluate(() => Object.keys(localStorage).filter((k) => k.startsWith("serial_pane_snapshot_")))).toEqual([]);

    await a.write("after the pop-out\n");
    await until(pane, ".vx-main-area", /after the pop-out/);
    // The main window keeps the session and folds the same data.
    await page.locator(`[role="tab"][data-session-key="${a.device}"]`).click();
    await until(page, '[data-testid="status-lines"]', "2 lines");
  });

  it("shows an error for a malformed pane address instead of a blank window", async () => {
    run = await startShell(0);
    const page = await run.context.newPage();
    await page.goto(`${run.url}#pane/%E0%A4%A`);
    await until(page, ".vx-error-bar", /no valid session/);
  });
});

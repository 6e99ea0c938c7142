// Journeys through the byte views over a pseudo-terminal port: the device's bytes in the hex dump,
// a Modbus request and its responses decoded and checked, a packet format defined in the settings
// editor, and bytes sent as hex input shown as those bytes.

import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

let device: PtyPair;
let vellox: Vellox;
let browser: Browser;
let page: Page;
/** A page of its own for the long recording: the packet settings of the journeys on `page` stay with that page. */
let recordingPage: Page;
let taken = 0;
let home = "";

/** The next `count` bytes the program wrote to the port, read on the device's side. */
async function readFromProgram(count: number): Promise<number[]> {
  const received = await device.readUntil((all) => all.length >= taken + count);
  const bytes = [...received.subarray(taken, taken + count)];
  taken += count;
  return bytes;
}

const hex = (text: string) => Buffer.from(text.replaceAll(" ", ""), "hex");
const button = (label: string) => page.locator("button", { hasText: label }).first();
const modeButton = (label: string) => page.locator(".vx-pane-header button.vx-pane-button", { hasText: new RegExp(`^${label}$`) });

/** Sends hex bytes through the console's input bar. */
async function sendHex(bytes: string) {
  await modeButton("Console").click();
  const field = page.locator('input[aria-label="Send to device"]');
  if ((await page.locator('button[title="Text mode — click for hex"]').count()) > 0) {
    await page.locator('button[title="Text mode — click for hex"]').click();
  }
  await field.fill(bytes);
  await field.press("Enter");
  await expect.poll(() => field.inputValue()).toBe("");
}

/** A recording of 300 Modbus polls 100 ms apart, each its own chunk: long enough to scroll in every byte view. */
function writePollRecording(vault: string): void {
  const folder = join(vault, "Recorded", "polls");
  mkdirSync(folder, { recursive: true });
  const poll = "01 03 00 00 00 0A C5 CD";
  const records = Array.from({ length: 300 }, (_, i) =>
    JSON.stringify({ ts: 1_700_000_000_000 + i * 100, data: "\u0001\u0003\u0000\u0000\u0000\n", dir: "rx", hex: poll }),
  );
  writeFileSync(join(folder, "log.jsonl"), records.join("\n") + "\n");
  writeFileSync(
    join(folder, "metadata.json"),
    JSON.stringify({ id: "s_polls", name: "polls", portName: "/dev/ttyFIX", deviceId: null, baudRate: 9600, dataBits: 8, parity: "none", stopBits: 1, startedAt: 1_700_000_000_000, endedAt: 1_700_000_030_000, lineCount: 300, byteCount: 2400 }),
  );
}

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "vellox-bytes-e2e-"));
  writePollRecording(join(home, "Lumadorix", "Vault"));
  device = await openPtyPair();
  vellox = await startVellox({ home, extraPorts: [device.device] });
  browser = await launchBrowser();
  // Started before the port records: a page that starts later offers that recording as left behind.
  ({ page: recordingPage } = await openPage(browser, vellox.url));
  await recordingPage.locator('.vx-vault-row[data-node-id="Recorded/polls"]').waitFor();
  ({ page } = await openPage(browser, vellox.url));
  await openPortFromToolbar(page, device.device);
  await page.locator("input[data-filter-box]").waitFor();
});

afterAll(async () => {
  await browser?.close();
  await vellox?.stop();
  await device?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

// Each journey starts from an empty buffer in the console.
beforeEach(async () => {
  await modeButton("Console").click();
  await page.locator('button[title="Pane options"]').click();
  await button("Clear Buffer").click();
});

describe("byte views", () => {
  it("shows the device's bytes in the hex view with offsets, ASCII and the direction", async () => {
    await device.write(hex("48 65 6C 6C 6F 00 7F 0D 0A 41 42 43 44 45 46 47 31 32 33 34"));
    await modeButton("Hex").click();
    const card = page.locator(".vx-hex-card").first();
    await expect.poll(() => page.locator(".vx-hex-card .vx-hex-dump").allTextContents().then((t) => t.join("\n"))).toContain("0010  31 32 33 34");
    const dump = (await page.locator(".vx-hex-card .vx-hex-dump").allTextContents()).join("\n");
    expect(dump).toContain("0000  48 65 6C 6C 6F 00 7F 0D  0A 41 42 43 44 45 46 47  Hello····ABCDEFG");
    expect(dump).toContain("0010  31 32 33 34" + " ".repeat(39) + "1234            ");
    expect(await card.getAttribute("data-direction")).toBe("rx");
    expect(await card.locator(".vx-hex-time").textContent()).toMatch(/^\d\d:\d\d:\d\d\.\d{3}$/);
  });

  it("shows bytes sent as hex input as those bytes, not as the echoed text", async () => {
    await sendHex("01 02 7E FF");
    expect(await readFromProgram(4)).toEqual([0x01, 0x02, 0x7e, 0xff]);
    await modeButton("Hex").click();
    const card = page.locator('.vx-hex-card[data-direction="tx"]');
    await card.waitFor();
    expect(await card.locator(".vx-hex-dump").textContent()).toBe("0000  01 02 7E FF" + " ".repeat(39) + "··~·            ");
    expect(await card.locator(".vx-hex-size").textContent()).toBe("4 bytes");
  });

  it("decodes a Modbus request and its response with a good CRC, and flags a corrupted one", async () => {
    await sendHex("01 03 00 00 00 0A C5 CD");
    expect(await readFromProgram(8)).toEqual([...hex("01 03 00 00 00 0A C5 CD")]);
    await device.write(hex("01 03 04 00 0A 00 14 DA 3E"));
    await modeButton("Modbus").click();
    const rows = page.locator('[data-testid="modbus-row"]');
    await expect.poll(() => rows.count()).toBe(2);
    await new Promise((r) => setTimeout(r, 50));
    await device.write(hex("01 03 04 00 0A 00 14 DA 3F"));
    await expect.poll(() => rows.count()).toBe(3);

    const details = await page.locator('[data-testid="modbus-row"] .vx-modbus-details').allTextContents();
    expect(details).toEqual(["reg 0x0000  qty 10", "[10, 20]", "[10, 20]"]);
    expect(await rows.nth(0).textContent()).toContain("0x03  Read Holding Registers");
    expect(await rows.nth(0).locator(".vx-modbus-crc").getAttribute("title")).toBe("CRC valid");
    expect(await rows.nth(1).locator(".vx-modbus-crc").getAttribute("title")).toBe("CRC valid");
    expect(await rows.nth(2).locator(".vx-modbus-crc").getAttribute("title")).toBe("CRC mismatch");
    expect(await page.locator('[data-testid="modbus-status"]').textContent()).toContain("1 CRC errors");

    await rows.nth(2).click();
    const detail = await page.locator('[data-testid="modbus-detail"]').textContent();
    expect(detail).toContain("Raw (9 bytes)");
    expect(detail).toContain("0x3F DA  ✗ mismatch");
  });

  it("decodes framed packets from the device by a format defined in the settings editor", async () => {
    await modeButton("Packets").click();
    await button("⚙ Configure").click();
    await button("Delimiter").click();
    await page.locator('input[aria-label="Start byte"]').fill("02");
    await page.locator('input[aria-label="End byte"]').fill("03");
    await button("+ Add packet type").click();
    await page.locator('input[aria-label="Type name"]').fill("Telemetry");
    await page.locator('input[aria-label="Match offset"]').fill("1");
    await page.locator('input[aria-label="Match value"]').fill("2E");
    await button("+ Add field").click();
    await page.locator('input[aria-label="Field name"]').fill("temp");
    await page.locator('input[aria-label="Field offset"]').fill("2");
    await page.locator('select[aria-label="Field type"]').selectOption({ label: "int16 LE" });
    await button("+ Add field").click();
    await page.locator('input[aria-label="Field name"]').nth(1).fill("tag");
    await page.locator('input[aria-label="Field offset"]').nth(1).fill("4");
    await page.locator('select[aria-label="Field type"]').nth(1).selectOption({ label: "ASCII" });
    await page.locator('input[aria-label="Field length"]').fill("2");

    await device.write(hex("FF 02 2E FE FF 4F 4B 03 AA 02 11 03"));
    const status = page.locator('[data-testid="packet-status"]');
    await expect.poll(() => status.textContent()).toBe("2 frames · 1/2 matched · delimiter mode");
    const cards = page.locator('[data-testid="packet-card"]');
    expect(await cards.nth(0).locator(".vx-packet-field").allTextContents()).toEqual(["temp=-2", "tag=OK"]);
    expect(await cards.nth(0).textContent()).toContain("Telemetry");
    expect(await cards.nth(1).textContent()).toContain("unmatched");

    const stored = JSON.parse((await page.evaluate(() => localStorage.getItem("serial_packet_config"))) ?? "{}");
    expect(stored).toMatchObject({ mode: "delimiter", startByte: "02", endByte: "03", types: [{ name: "Telemetry", matchOffset: 1, matchValue: "2E" }] });
  });
});

describe("byte views of a long recording", () => {
  it.each([
    ["Hex", 5],
    ["Modbus", 10],
    ["Packets", 5],
  ])("%s keeps %i rows drawn above the followed end", async (mode, beyond) => {
    const own = recordingPage;
    const tab = own.locator('[role="tab"][data-session-key="Recorded/polls"]');
    if ((await tab.count()) === 0) await own.locator('.vx-vault-row[data-node-id="Recorded/polls"]').click();
    await tab.waitFor();
    await own.locator(".vx-pane-header button.vx-pane-button", { hasText: new RegExp(`^${mode}$`) }).click();
    const drawnAboveView = () =>
      own.evaluate(() => {
        const scroll = document.querySelector(".vx-bytes-scroll:not([hidden])");
        const top = scroll?.getBoundingClientRect().top ?? 0;
        const slots = [...(scroll?.querySelectorAll(".vx-bytes-slot") ?? [])];
        return {
          last: slots.some((slot) => slot.getAttribute("data-index") === "299"),
          above: slots.filter((slot) => slot.getBoundingClientRect().bottom <= top).length,
        };
      });
    await expect.poll(drawnAboveView, { timeout: 15_000 }).toEqual({ last: true, above: beyond });
  });
});

// Journeys through the macro panel and the Tools drawer over a pseudo-terminal port: what the
// device receives from text, hex, scheduled and triggered macros (a line in pieces included), the list kept in the vault across
// a reload and a reorder, the CRC calculator's figures and the file sender's chunks and abort.

import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { showSideView, startShellWithSession, type ShellRun } from "./shellHarness";
import type { PtyPair } from "./support/pty";

let run: ShellRun;
let page: Page;
let device: PtyPair;
/** Bytes the device had received when the current journey began. */
let taken = 0;

/** Everything the program wrote to the port since the last call, once `count` bytes are there. */
async function deviceTakes(count: number): Promise<Buffer> {
  const all = await device.readUntil((bytes) => bytes.length >= taken + count);
  const fresh = all.subarray(taken, taken + count);
  taken += count;
  return fresh;
}

/** What arrived beyond what was taken, after `quietMs` of waiting. */
async function deviceExtra(quietMs: number): Promise<Buffer> {
  await new Promise((resolve) => setTimeout(resolve, quietMs));
  const all = await device.readUntil(() => true, 10);
  return all.subarray(taken);
}

const showView = (view: string) => showSideView(page, view);
const row = (label: string) => page.locator(".vx-macro-row", { has: page.locator(".vx-macro-label", { hasText: label }) });
const action = (label: string) => row(label).locator(".vx-macro-action");
const labels = () => page.locator(".vx-macro-panel").first().locator(".vx-macro-label").allTextContents();
const txRows = (text: string) => page.locator(".vx-console-row", { hasText: text });
/** The sent lines showing exactly `text`, as the recording holds them. */
const sentLines = (text: string) => page.locator(".vx-console-text", { hasText: new RegExp(`^TX${text}$`) });
/** The received byte count the status bar shows, in bytes while under a kilobyte. */
const receivedBytes = async () => Number(/^(\d+) B RX$/.exec((await page.locator("[data-testid=status-rx]").textContent()) ?? "")?.[1]);

interface NewMacro {
  label: string;
  payload: string;
  hex?: boolean;
  trigger?: string;
  /** The trigger is a regular expression. */
  regex?: boolean;
  schedule?: { interval: string; count: string };
}

async function addMacro(macro: NewMacro): Promise<void> {
  await page.locator('.vx-macro-panel button[title="Add macro"]').first().click();
  const dialog = page.locator('[role="dialog"][aria-label="New macro"]');
  await dialog.locator('input[placeholder="e.g. Reset device"]').fill(macro.label);
  if (macro.hex) await dialog.getByRole("button", { name: "HEX", exact: true }).click();
  await dialog.locator("textarea").fill(macro.payload);
  if (macro.trigger !== undefined) {
    await dialog.getByRole("button", { name: "⚡ Triggered" }).click();
    await dialog.locator('input[placeholder="e.g. login:"]').fill(macro.trigger);
    if (macro.regex) await dialog.getByLabel("Regex pattern").check();
  }
  if (macro.schedule) {
    await dialog.getByRole("button", { name: "⏱ Scheduled" }).click();
    const [interval, count] = [dialog.locator("input[type=number]").nth(0), dialog.locator("input[type=number]").nth(1)];
    await interval.fill(macro.schedule.interval);
    await count.fill(macro.schedule.count);
  }
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  await row(macro.label).waitFor();
}

beforeAll(async () => {
  const started = await startShellWithSession();
  run = started;
  ({ page, device } = started);
  await showView("Macros");
  await page.locator(".vx-macro-panel").first().waitFor();
});

afterAll(async () => {
  await run?.stop();
});

describe("macro panel", () => {
  it("sends a text macro's decoded bytes and shows the sent line once", async () => {
    await addMacro({ label: "Reset", payload: "reset\\r\\n" });
    await action("Reset").click();
    expect((await deviceTakes(7)).toString("latin1")).toBe("reset\r\n");
    await sentLines("reset").first().waitFor();
    expect(await sentLines("reset").count()).toBe(1);
    expect((await deviceExtra(200)).length).toBe(0);
  });

  it("sends a hex macro's bytes, and shows the port's refusal of a value beyond a byte without an echo", async () => {
    await addMacro({ label: "Hex", payload: "41 42 zz 0x43", hex: true });
    await action("Hex").click();
    expect([...(await deviceTakes(3))]).toEqual([0x41, 0x42, 0x43]);

    await addMacro({ label: "Too big", payload: "41 100", hex: true });
    await action("Too big").click();
    await expect.poll(() => page.locator(".vx-error-text").textContent()).toContain("256");
    expect(await txRows("41 100").count()).toBe(0);
    expect((await deviceExtra(200)).length).toBe(0);
    await page.locator(".vx-error-close").click();
  });

  it("sends a scheduled macro exactly its repeat count, then is idle again", async () => {
    await addMacro({ label: "Tick", payload: "t", schedule: { interval: "100", count: "3" } });
    await action("Tick").click();
    expect((await deviceTakes(3)).toString("latin1")).toBe("ttt");
    await expect.poll(() => action("Tick").textContent()).toBe("▶");
    expect((await deviceExtra(400)).length).toBe(0);
  });

  it("answers a matching received chunk once, never its own echo, and stops when disarmed", async () => {
    // The answer holds the pattern itself: were the echo matched, it would answer itself forever.
    await addMacro({ label: "Ack", payload: "ack error\\n", trigger: "error" });
    await device.write("ERROR 1\r\n");
    expect((await deviceExtra(300)).length).toBe(0);

    await action("Ack").click();
    expect(await action("Ack").getAttribute("title")).toBe("Stop");
    await device.write("OK\r\n\x1b[31mERROR\x1b[0m 5\r\n");
    expect((await deviceTakes(10)).toString("latin1")).toBe("ack error\n");
    await sentLines("ack error").first().waitFor();
    expect((await deviceExtra(300)).length).toBe(0);

    await device.write("another error\r\n");
    expect((await deviceTakes(10)).toString("latin1")).toBe("ack error\n");

    await action("Ack").click();
    await device.write("ERROR 7\r\n");
    expect((await deviceExtra(300)).length).toBe(0);
  });

  it("answers a line that came in two chunks once, when its end arrives", async () => {
    await addMacro({ label: "Pong", payload: "PONG\\r\\n", trigger: "^PI+NG$", regex: true });
    await action("Pong").click();
    const before = await receivedBytes();
    await device.write("PI");
    // The piece has reached the window on its own, as a chunk of its own.
    await expect.poll(receivedBytes).toBe(before + 2);
    expect((await deviceExtra(300)).length).toBe(0);
    await device.write("NG\r\n");
    expect((await deviceTakes(6)).toString("latin1")).toBe("PONG\r\n");
    await page.locator(".vx-console-row", { hasText: /PING$/ }).first().waitFor();
    // The answer is shown below the line it answers, where the recording holds it.
    await sentLines("PONG").first().waitFor();
    const shown = await page.locator(".vx-console-text").allTextContents();
    expect(shown.findLastIndex((text) => text.endsWith("PING"))).toBeLessThan(shown.lastIndexOf("TXPONG"));
    expect((await deviceExtra(300)).length).toBe(0);
    await action("Pong").click();
  });
});

describe("tools drawer", () => {
  it("computes the presets' check values and reports invalid parameters and hex", async () => {
    await showView("Tools");
    const tools = page.locator(".vx-tools");
    const select = tools.locator("select");
    const input = tools.locator("textarea");
    await input.fill("123456789");
    const result = async () => (await tools.locator(".vx-crc-result").textContent()) ?? "";

    expect(await result()).toContain("0x4B37");
    expect(await result()).toContain("19255");
    expect(await result()).toContain("4B 37");
    for (const [label, hex, decimal] of [
      ["CRC-8", "0xF4", "244"],
      ["CRC-16/CCITT-FALSE", "0x29B1", "10673"],
      ["CRC-32", "0xCBF43926", "3421780262"],
      ["CRC-32C (Castagnoli)", "0xE3069283", "3808858755"],
    ]) {
      await select.selectOption({ label });
      expect(await result(), label).toContain(hex);
      expect(await result(), label).toContain(decimal);
      expect(await tools.locator(".vx-crc-check").textContent(), label).toContain(hex);
    }

    await select.selectOption({ label: "Custom" });
    const width = tools.locator("label", { hasText: "Width (bits)" }).locator("input");
    await width.fill("33");
    await tools.getByText("Invalid parameters").waitFor();
    expect(await tools.locator(".vx-crc-result").count()).toBe(0);
    await width.fill("16");
    expect(await result()).toContain("0x29B1");
    // A value wider than the width is refused and named, not cut down to fit.
    const field = (label: string) => tools.locator("label", { hasText: label }).locator("input");
    await width.fill("8");
    await tools.getByText("Invalid parameters: Poly is wider than 8 bits").waitFor();
    await field("Poly").fill("0x07");
    await tools.getByText("Invalid parameters: Init is wider than 8 bits").waitFor();
    await field("Init").fill("0x00");
    expect(await result()).toContain("0xF4");
    await field("Poly").fill("0x1FF");
    await tools.getByText("Invalid parameters: Poly is wider than 8 bits").waitFor();
    expect(await tools.locator(".vx-crc-result").count()).toBe(0);
    await field("Poly").fill("0x1021");
    await field("Init").fill("0xFFFF");
    await width.fill("16");
    expect(await result()).toContain("0x29B1");

    await tools.getByRole("button", { name: "Hex", exact: true }).click();
    await input.fill("414");
    await tools.getByText("Invalid hex — use pairs like").waitFor();
    await input.fill("41 42,43");
    expect(await result()).toContain("3 B");
  });

  it("sends a 150-byte file in chunks of 64, whole and in order, and stops an aborted send", async () => {
    const tools = page.locator(".vx-tools");
    await tools.getByRole("tab", { name: "File Send" }).click();
    const file = Buffer.from(Array.from({ length: 150 }, (_, i) => (i * 7 + 3) & 0xff));
    await tools.locator("input[type=file]").setInputFiles({ name: "small.bin", mimeType: "application/octet-stream", buffer: file });
    await tools.getByRole("button", { name: "Send File" }).click();
    expect((await deviceTakes(150)).equals(file)).toBe(true);
    await tools.getByText("Complete").waitFor();
    expect(await tools.locator(".vx-filesend-figures").textContent()).toContain("150 B / 150 B");

    const big = Buffer.alloc(4000, 0x55);
    await tools.locator("input[type=file]").setInputFiles({ name: "big.bin", mimeType: "application/octet-stream", buffer: big });
    await tools.locator("label", { hasText: "Chunk size (bytes)" }).locator("input").fill("100");
    await tools.locator("label", { hasText: "Delay (ms)" }).locator("input").fill("150");
    await tools.getByRole("button", { name: "Send File" }).click();
    await deviceTakes(100);
    await tools.getByRole("button", { name: "Abort" }).click();
    await tools.getByRole("button", { name: "Send File" }).waitFor();
    const after = (await deviceExtra(500)).length;
    expect(after % 100).toBe(0);
    expect(after).toBeLessThanOrEqual(200);
    expect((await deviceExtra(500)).length).toBe(after);
    taken += after;
    expect(await tools.getByText("Complete").count()).toBe(0);
    expect(await tools.locator(".vx-filesend-error").count()).toBe(0);
  });
});

describe("macro list", () => {
  it("keeps a dragged order in the vault across a reload", async () => {
    await showView("Macros");
    const before = await labels();
    expect(before).toEqual(["Reset", "Hex", "Too big", "Tick", "Ack", "Pong"]);
    await row("Ack").dragTo(row("Reset"));
    await expect.poll(labels).toEqual(["Ack", "Reset", "Hex", "Too big", "Tick", "Pong"]);
    await page.reload();
    await showView("Macros");
    await expect.poll(labels).toEqual(["Ack", "Reset", "Hex", "Too big", "Tick", "Pong"]);
  });
});

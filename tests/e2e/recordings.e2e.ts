// Automatic recordings as a user meets them: data that arrives while the port opens, a second page on
// the same program, and a reload while a port records.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { launchBrowser, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { openPtyPair, type PtyPair } from "./support/pty";
import { startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";
import { installTransport, type TransportWindow } from "./support/transportInPage";
import { receivedText } from "./support/recordedLog";

let browser: Browser;
let vellox: Vellox;
let port: PtyPair;

const onDisk = (...parts: string[]) => join(vellox.home, "Lumadorix", "Vault", ...parts);
const tab = (p: Page) => p.locator(`[role="tab"][data-session-key="${port.device}"]`);
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const dialog = (p: Page, title: string) => p.locator(`[role=dialog][aria-label="${title}"]`);
const newPage = () => openAppPage(browser, vellox.url);

/** The Auto Log folder the port records into, once the tree shows it. */
async function recordingFolder(p: Page): Promise<string> {
  const unsaved = p.locator('.vx-vault-row:has([title="Auto-logging (unsaved)"])');
  await unsaved.first().waitFor();
  return (await unsaved.first().getAttribute("data-node-id")) ?? "";
}

/** The received text of a recording on disk, line by line. */
function recordedLines(folder: string): string[] {
  return receivedText(onDisk(folder, "log.jsonl"))
    .split("\r\n")
    .filter((line) => line !== "");
}

beforeAll(async () => {
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
});

beforeEach(async () => {
  port = await openPtyPair();
  vellox = await startVellox({ extraPorts: [port.device] });
});

afterEach(async () => {
  await vellox?.stop();
  await port?.close();
});

describe("automatic recordings", () => {
  it("hold every line the console shows, from the first one on, also those that arrive while the port opens", async () => {
    const page = await newPage();
    let written = 0;
    let writing = true;
    const writer = (async () => {
      while (writing) {
        written += 1;
        await port.write(`n ${String(written).padStart(5, "0")}\r\n`);
        await new Promise((r) => setTimeout(r, 2));
      }
    })();
    await eventually(() => written >= 20, "lines before the open");
    await openPortFromToolbar(page, port.device);
    await tab(page).waitFor();
    const afterOpen = written;
    await eventually(() => written >= afterOpen + 100, "lines right after the open");
    writing = false;
    await writer;
    const last = `n ${String(written).padStart(5, "0")}`;
    await consoleRow(page, last).waitFor();
    const folder = await recordingFolder(page);
    await eventually(() => recordedLines(folder).includes(last), "the last line on disk");

    // The first line the console shows: scrolled to the top, the lowest number among the rows drawn.
    await page.locator('[data-testid="console"]').evaluate((el) => el.scrollTo({ top: 0 }));
    let firstShown = Number.POSITIVE_INFINITY;
    let sameReadings = 0;
    await eventually(async () => {
      const numbers = (await page.locator(".vx-console-row").allTextContents()).flatMap((text) => {
        const match = /n (\d{5})/.exec(text);
        return match ? [Number(match[1])] : [];
      });
      const lowest = Math.min(...numbers);
      sameReadings = lowest === firstShown ? sameReadings + 1 : 0;
      firstShown = lowest;
      return sameReadings >= 3 && Number.isFinite(lowest);
    }, "the console's first line");

    // The recording starts no later than the console (it may hold a first chunk that reached the port
    // before the page had its tab) and goes on without a gap to the last line.
    const recorded = recordedLines(folder);
    const firstRecorded = Number(/n (\d{5})/.exec(recorded[0] ?? "")?.[1]);
    expect(firstRecorded).toBeLessThanOrEqual(firstShown);
    const expected = Array.from({ length: written - firstRecorded + 1 }, (_, i) => `n ${String(firstRecorded + i).padStart(5, "0")}`);
    expect(recorded).toEqual(expected);
    const meta = JSON.parse(readFileSync(onDisk(folder, "metadata.json"), "utf8")) as { startedAt: number };
    const firstTs = (JSON.parse(readFileSync(onDisk(folder, "log.jsonl"), "utf8").split("\n")[0] ?? "") as { ts: number }).ts;
    expect(meta.startedAt).toBeLessThanOrEqual(firstTs);
  });

  it("are neither offered nor discarded by a second page while a port records into them", async () => {
    const first = await newPage();
    await openPortFromToolbar(first, port.device);
    const live = await recordingFolder(first);
    await port.write("before the second page\r\n");
    await eventually(() => recordedLines(live).includes("before the second page"), "the recording on disk");
    // A recording an earlier run really left behind.
    mkdirSync(onDisk("Auto Log", "left behind"), { recursive: true });
    writeFileSync(onDisk("Auto Log", "left behind", "metadata.json"), "{}");

    const second = await newPage();
    const offer = dialog(second, "Unsaved sessions found");
    await offer.waitFor();
    expect(await offer.textContent()).toContain("Found 1 unsaved auto-log session from a previous run.");
    await offer.locator("button", { hasText: "Discard all" }).click();
    await offer.waitFor({ state: "detached" });
    await eventually(() => !existsSync(onDisk("Auto Log", "left behind")), "the left-behind recording to go");

    await installTransport(second);
    const refusal = await second.evaluate(
      (folder) => {
        const t = (window as unknown as TransportWindow).__velloxTransport;
        return t.invoke("discard_autolog", { relPath: folder }, t.none).then(
          () => "discarded",
          (failure: unknown) => String(failure),
        );
      },
      live,
    );
    expect(refusal).toContain("Cannot discard a recording that is still running");

    await port.write("after the second page\r\n");
    await consoleRow(first, "after the second page").waitFor();
    await eventually(() => recordedLines(live).includes("after the second page"), "the recording going on");
    expect(await first.locator(".vx-recbar", { hasText: "write failed" }).count()).toBe(0);
  });

  it("go on in a tab after the page reloads, with the port's data flowing into it", async () => {
    const page = await newPage();
    await openPortFromToolbar(page, port.device);
    const folder = await recordingFolder(page);
    await port.write("before the reload\r\n");
    await consoleRow(page, "before the reload").waitFor();

    await page.reload();
    await tab(page).waitFor();
    await page.locator(".vx-recbar", { hasText: "Auto-logging" }).waitFor();
    await port.write("after the reload\r\n");
    await consoleRow(page, "after the reload").waitFor();
    await eventually(() => recordedLines(folder).includes("after the reload"), "the recording going on");
    expect(await dialog(page, "Unsaved sessions found").count()).toBe(0);
  });
});

// The notice banner and the update flow against a local HTTPS endpoint trusted through a test
// certificate authority, with updates signed by a key made for this run. The program runs from a
// scratch copy, which the update replaces.
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { type HttpsServer, startHttpsServer } from "./support/httpsServer";
import { startVellox, velloxBinary, type Vellox } from "./support/vellox";

const NOTICE = {
  id: "journey-notice-1",
  severity: "warning",
  title: "<b>Firmware 2.1</b> changes the baud rate",
  body: "Boards flashed after May talk at 230400.",
  url: "https://pelmu.com/notes/firmware-2-1",
  link_label: "Read the notes",
};

const base64 = (path: string) => readFileSync(path).toString("base64");

/**
 * Presses the update dialog's main button twice in one go, as a double click does, then tries to close
 * the dialog from its backdrop: answers which buttons were disabled once the page had drawn the press,
 * and whether the dialog stayed open.
 */
async function pressTwiceThenTryToClose(page: Page, label: string): Promise<{ disabled: string[]; open: boolean }> {
  return page.evaluate(async (label) => {
    const dialog = () => document.querySelector('[role="dialog"][aria-label="Update"]');
    const buttons = () => [...(dialog()?.querySelectorAll("button") ?? [])];
    const main = buttons().find((b) => b.textContent === label);
    main?.click();
    main?.click();
    await new Promise((drawn) => requestAnimationFrame(drawn));
    const disabled = buttons()
      .filter((b) => b.disabled)
      .map((b) => b.textContent ?? "");
    dialog()?.parentElement?.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    await new Promise((drawn) => requestAnimationFrame(drawn));
    return { disabled, open: dialog() !== null };
  }, label);
}

describe("notices and updates", () => {
  let server: HttpsServer;
  let scratch: string;
  let program: string;
  let vellox: Vellox;
  let browser: Browser;
  let page: Page;
  const original = () => readFileSync(velloxBinary());

  /** A new program file, signed with the run's key unless `signedBody` says what was signed instead. */
  function offerUpdate(version: string, body: string, signedBody = body): void {
    writeFileSync(join(scratch, "next"), signedBody);
    execFileSync("minisign", ["-S", "-s", "k.sec", "-m", "next", "-x", "next.minisig"], { cwd: scratch, stdio: "ignore" });
    server.set("/program", { body, pieces: 4, pauseMs: 700 });
    server.set("/latest.json", {
      body: JSON.stringify({
        version,
        notes: "Faster plots.\nFewer dropped bytes.",
        platforms: { "linux-x86_64": { url: server.url("/program"), signature: base64(join(scratch, "next.minisig")) } },
      }),
    });
  }

  beforeAll(async () => {
    server = await startHttpsServer();
    scratch = mkdtempSync(join(tmpdir(), "vellox-update-"));
    program = join(scratch, "vellox");
    copyFileSync(velloxBinary(), program);
    chmodSync(program, 0o755);
    execFileSync("minisign", ["-G", "-W", "-p", "k.pub", "-s", "k.sec"], { cwd: scratch, stdio: "ignore" });
    // Stands in for the desktop's browser opener: records the link it was handed.
    writeFileSync(join(scratch, "xdg-open"), `#!/bin/sh\nprintf '%s\\n' "$1" >> "${join(scratch, "opened.txt")}"\n`);
    chmodSync(join(scratch, "xdg-open"), 0o755);
    server.set("/v1/notice", { body: JSON.stringify(NOTICE) });
    // No update is offered at first: the failing automatic check stays silent.
    vellox = await startVellox({
      binary: program,
      env: {
        PATH: `${scratch}:${process.env.PATH ?? ""}`,
        VELLOX_NOTICE_ENDPOINT: server.url("/v1/notice"),
        VELLOX_UPDATE_ENDPOINT: server.url("/latest.json"),
        VELLOX_UPDATE_PUBKEY: base64(join(scratch, "k.pub")),
        VELLOX_CA_BUNDLE: server.caFile,
      },
    });
    browser = await launchBrowser();
    ({ page } = await openPage(browser, vellox.url));
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
    await server?.close();
    if (scratch) rmSync(scratch, { recursive: true, force: true });
  });

  it("shows the notice as text, opens its link through the link check and keeps it dismissed", async () => {
    const banner = page.getByTestId("notice-banner");
    await banner.waitFor({ timeout: 20_000 });
    expect(await banner.getAttribute("role")).toBe("status");
    await expect.poll(() => banner.locator(".vx-notice-title").textContent()).toBe(NOTICE.title);
    expect(await banner.locator("b").count()).toBe(0);

    await banner.getByRole("button", { name: "Read the notes" }).click();
    await expect
      .poll(() => {
        try {
          return readFileSync(join(scratch, "opened.txt"), "utf8");
        } catch {
          return "";
        }
      })
      .toBe(`${NOTICE.url}\n`);
    expect(await banner.isVisible()).toBe(true);

    await banner.getByRole("button", { name: "Dismiss notice" }).click();
    await banner.waitFor({ state: "detached" });
    expect(await page.evaluate(() => localStorage.getItem("vellox_dismissed_notices"))).toBe(`["${NOTICE.id}"]`);

    const fetched = server.hits("/v1/notice");
    await page.reload();
    await expect.poll(() => server.hits("/v1/notice"), { timeout: 20_000 }).toBeGreaterThan(fetched);
    await page.waitForTimeout(500);
    expect(await banner.count()).toBe(0);
    expect(await page.getByRole("dialog", { name: "Update" }).count()).toBe(0);
  }, 60_000);

  it("refuses an update whose signature does not match and leaves the program file as it was", async () => {
    offerUpdate("99.0.0", "#!/bin/sh\necho refused\n", "#!/bin/sh\necho something else\n");
    await page.reload();
    const dialog = page.getByRole("dialog", { name: "Update" });
    await dialog.waitFor({ timeout: 20_000 });
    expect(await dialog.getByRole("heading").textContent()).toBe("Vellox 99.0.0 is available");
    expect(await dialog.textContent()).toContain("Fewer dropped bytes.");
    for (const label of ["Download & install", "Retry"]) {
      const downloads = server.hits("/program");
      expect(await pressTwiceThenTryToClose(page, label), label).toEqual({
        disabled: ["Skip this version", "Later", label],
        open: true,
      });
      // Pressable again once the refused install has ended.
      await dialog.locator("button:enabled", { hasText: "Retry" }).waitFor({ timeout: 20_000 });
      expect(server.hits("/program") - downloads, label).toBe(1);
    }
    expect(await dialog.getByRole("alert").textContent()).toMatch(/signature/i);
    expect(readFileSync(program).equals(original())).toBe(true);

    await dialog.getByRole("button", { name: "Later" }).click();
    expect(await page.getByRole("button", { name: "↑ 99.0.0 available" }).isVisible()).toBe(true);
  }, 40_000);

  it("installs a signed update from Help → About with progress, after the user presses the button", async () => {
    const next = `#!/bin/sh\necho the next version\n${"#".repeat(64 * 1024)}\n`;
    offerUpdate("99.1.0", next);
    await page.getByTitle("Help & shortcuts").click();
    await page.getByRole("button", { name: "About" }).click();
    await page.getByRole("button", { name: "Check for updates" }).click();
    const dialog = page.getByRole("dialog", { name: "Update" });
    await dialog.waitFor();
    expect(await page.getByRole("dialog", { name: "Vellox Help" }).count()).toBe(0);
    expect(readFileSync(program).equals(original())).toBe(true);

    await dialog.getByRole("button", { name: "Download & install" }).click();
    await dialog.getByTestId("update-progress").waitFor();
    expect(await dialog.getByTestId("update-progress").textContent()).toMatch(/^\d+ (B|KB)( \/ 64 KB)?$/);
    await dialog.getByText("Installed. Restart to finish.").waitFor({ timeout: 20_000 });
    expect(await dialog.getByRole("button", { name: "Restart now" }).isVisible()).toBe(true);
    expect(await dialog.getByRole("button", { name: "Later" }).count()).toBe(0);
    expect(readFileSync(program, "utf8")).toBe(next);
  }, 40_000);
});

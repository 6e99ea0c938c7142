// The first-run walkthrough, the help window and the fonts the start page loads.
import type { Browser, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage } from "./support/browser";
import { startVellox, type Vellox } from "./support/vellox";

const PAGE_LIST = [
  "Getting started",
  "Views",
  "Sending data",
  "Vault & logging",
  "Search & rules",
  "Notes & comments",
  "Macros",
  "Tools",
  "Layout",
  "Scripting API",
  "Shortcuts",
  "About",
];

/** The Plex faces the page has loaded, as "family style weight". */
async function loadedPlexFaces(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    await document.fonts.ready;
    await Promise.all([
      document.fonts.load('13px "IBM Plex Sans"'),
      document.fonts.load('12px "IBM Plex Mono"'),
    ]);
    return [...document.fonts]
      .filter((face) => face.family.includes("IBM Plex") && face.status === "loaded")
      .map((face) => `${face.family.replaceAll('"', "")} ${face.style} ${face.weight}`);
  });
}

describe("walkthrough and help", () => {
  let vellox: Vellox;
  let browser: Browser;

  beforeAll(async () => {
    vellox = await startVellox();
    browser = await launchBrowser();
  });

  afterAll(async () => {
    await browser?.close();
    await vellox?.stop();
  });

  it("walks a first start through the five cards and remembers it was seen", async () => {
    const { page, errors } = await openPage(browser, vellox.url, { onboarded: false });
    const walkthrough = page.getByRole("dialog", { name: "Walkthrough" });
    await walkthrough.waitFor();
    const button = (name: string) => walkthrough.getByRole("button", { name, exact: true });
    expect(await walkthrough.getByRole("heading").textContent()).toBe("Welcome to Vellox");
    expect(await button("Skip").isVisible()).toBe(true);
    expect(await button("Back").count()).toBe(0);

    for (let i = 0; i < 4; i++) await button("Next").click();
    expect(await walkthrough.getByRole("heading").textContent()).toBe("Then stop doing it by hand");
    expect(await button("Skip").count()).toBe(0);
    await button("Back").click();
    expect(await walkthrough.getByRole("heading").textContent()).toBe("Save to your vault");
    expect(await button("Skip").isVisible()).toBe(true);
    await button("Card 5").click();
    await button("Got it").click();
    await walkthrough.waitFor({ state: "detached" });
    expect(await page.evaluate(() => localStorage.getItem("serial_onboarded"))).toBe("1");

    await page.reload();
    await page.getByTitle("Help & shortcuts").waitFor();
    await page.waitForTimeout(300);
    expect(await walkthrough.count()).toBe(0);
    expect(errors).toEqual([]);
    await page.context().close();
  });

  it("shows the help pages, starts on the first each time and replays the walkthrough", async () => {
    const { page } = await openPage(browser, vellox.url);
    await page.getByTitle("Help & shortcuts").click();
    const help = page.getByRole("dialog", { name: "Vellox Help" });
    expect(await help.locator("nav button").allTextContents()).toEqual(PAGE_LIST);
    expect(await help.getByRole("heading", { level: 3 }).textContent()).toBe("Getting started");
    await expect.poll(() => help.getByTestId("help-version").textContent()).toMatch(/^v\d+\.\d+\.\d+/);

    await help.getByRole("button", { name: "Shortcuts" }).click();
    expect(await help.getByRole("heading", { level: 3 }).textContent()).toBe("Keyboard shortcuts");
    expect(await help.locator(".vx-help-keycap").allTextContents()).toEqual(["⌘K", "⌘L", "⌘F", "⌘↵", "Enter", "Esc"]);
    expect(await help.textContent()).toContain("On Windows and Linux, Ctrl stands in for ⌘ everywhere above.");

    await help.getByRole("button", { name: "Close", exact: true }).click();
    await page.getByTitle("Help & shortcuts").click();
    expect(await help.getByRole("heading", { level: 3 }).textContent()).toBe("Getting started");

    await help.getByRole("button", { name: "Replay walkthrough" }).click();
    expect(await help.count()).toBe(0);
    const walkthrough = page.getByRole("dialog", { name: "Walkthrough" });
    await walkthrough.getByRole("button", { name: "Close", exact: true }).click();
    await walkthrough.waitFor({ state: "detached" });
    expect(await help.count()).toBe(0);
    await page.context().close();
  });

  it("loads the Plex faces from /fonts/ in the main window and in a detached pane window", async () => {
    const { page } = await openPage(browser, vellox.url);
    const main = await loadedPlexFaces(page);
    expect(main).toEqual(expect.arrayContaining(["IBM Plex Sans normal 100 700", "IBM Plex Mono normal 400"]));
    const fontRequests = await page.evaluate(() =>
      performance
        .getEntriesByType("resource")
        .map((entry) => new URL(entry.name).pathname)
        .filter((path) => path.startsWith("/fonts/")),
    );
    expect(fontRequests).toContain("/fonts/IBMPlexSans-var-latin.woff2");
    // Fourteen Plex faces and the symbols face, nothing from elsewhere.
    expect(await page.evaluate(() => [...document.fonts].length)).toBe(15);

    const licence = await page.evaluate(async () => (await fetch("/fonts/OFL.txt")).text());
    expect(licence).toContain("SIL Open Font License");

    await page.goto(`${vellox.url}#pane/COM-missing`);
    expect(await loadedPlexFaces(page)).toEqual(expect.arrayContaining(["IBM Plex Sans normal 100 700"]));
    await page.context().close();
  });
});

// The vault in the main window: the browser's tree against the folders on disk, automatic recordings
// and their dialogs, export, notes and comments, and recordings left behind by a killed program.
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Locator, Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, newContext } from "./support/browser";
import { openPtyPair, type PtyPair } from "./support/pty";
import { repoRoot, startVellox, type Vellox } from "./support/vellox";
import { openPortFromToolbar } from "./support/toolbar";

const FIXTURES = join(repoRoot, "tests/e2e/fixtures/vault");
const HOSTILE_NOTES = [
  '<img src=x onerror="window.__pwned = 1">',
  "[click me](javascript:window.__pwned=2)",
  "<script>window.__pwned = 3</script>",
].join("\n");

let home = "";
let vellox: Vellox;
let browser: Browser;
let page: Page;
let port: PtyPair;
const pageErrors: string[] = [];

const vaultDir = (h = home) => join(h, "Lumadorix", "Vault");
const onDisk = (...parts: string[]) => join(vaultDir(), ...parts);

async function eventually(check: () => boolean | Promise<boolean>, what: string, ms = 10_000): Promise<void> {
  const deadline = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

const row = (p: Page, id: string) => p.locator(`.vx-vault-row[data-node-id="${id}"]`);
const menuItem = (p: Page, label: string | RegExp) => p.locator(".vx-vault-menu [role=menuitem]", { hasText: label });
const dialog = (p: Page, title: string) => p.locator(`[role=dialog][aria-label="${title}"]`);

/** A dialog button's computed `property`, beside what the same property shows when given `token`. */
async function buttonLook(p: Page, dialogTitle: string, label: string, property: "color" | "backgroundColor", token: string) {
  return p.evaluate(
    ([dialogTitle, label, property, token]) => {
      const probe = document.createElement("div");
      probe.style[property] = token;
      document.body.append(probe);
      const expected = getComputedStyle(probe)[property];
      probe.remove();
      const button = [...document.querySelectorAll(`[role=dialog][aria-label="${dialogTitle}"] button`)].find((b) => b.textContent === label);
      return { shown: button ? getComputedStyle(button)[property] : null, expected };
    },
    [dialogTitle, label, property, token] as const,
  );
}

/** A drag with the mouse, in steps, so that the tree's drag and drop sees it hover the target. */
async function dragOnto(p: Page, from: Locator, to: Locator): Promise<void> {
  const a = await from.boundingBox();
  const b = await to.boundingBox();
  if (!a || !b) throw new Error("drag rows not shown");
  await p.mouse.move(a.x + 20, a.y + a.height / 2);
  await p.mouse.down();
  await p.mouse.move(a.x + 30, a.y + a.height / 2 + 5, { steps: 5 });
  await p.mouse.move(b.x + 30, b.y + b.height / 2, { steps: 10 });
  // A few more moves over the target, so the drop is placed inside it before the button goes up.
  await p.mouse.move(b.x + 36, b.y + b.height / 2, { steps: 3 });
  await p.waitForTimeout(100);
  await p.mouse.up();
}

async function connect(p: Page, device: string): Promise<void> {
  await openPortFromToolbar(p, device);
  await p.locator(`[role="tab"][data-session-key="${device}"]`).waitFor();
}

/** The Auto Log folder the connected port records into, once the tree shows it. */
async function autoLogRow(p: Page): Promise<string> {
  const unsaved = p.locator('.vx-vault-row:has([title="Auto-logging (unsaved)"])');
  await unsaved.first().waitFor();
  return (await unsaved.first().getAttribute("data-node-id")) ?? "";
}

function logText(folder: string): string {
  const file = onDisk(folder, "log.jsonl");
  return existsSync(file) ? readFileSync(file, "utf8") : "";
}

/** Exports the session `id` from its context menu; answers the downloaded files in order. */
async function exportLog(p: Page, id: string, format: string, notes: string): Promise<Array<{ name: string; text: string }>> {
  await row(p, id).click({ button: "right" });
  await menuItem(p, "Export Log…").click();
  const box = dialog(p, "Export Log");
  await box.locator("button", { hasText: format }).click();
  await box.locator("button", { hasText: notes }).click();
  // The two choices are drawn in amber, and only they.
  const choices = await p.evaluate(() => {
    const probe = document.createElement("div");
    probe.style.borderTopColor = "var(--vellox-warn)";
    document.body.append(probe);
    const amber = getComputedStyle(probe).borderTopColor;
    probe.remove();
    return [...document.querySelectorAll('[role=dialog][aria-label="Export Log"] button[aria-pressed]')]
      .filter((b) => getComputedStyle(b).borderTopColor === amber)
      .map((b) => b.textContent);
  });
  expect(choices).toEqual([format, notes]);
  const downloads: Array<{ name: string; text: string }> = [];
  const separateNotes = notes.startsWith("Export as") || (format.startsWith("CSV") && notes !== "Don't include");
  const expected = separateNotes ? 2 : 1;
  const collect = new Promise<void>((resolve) => {
    p.on("download", async function onDownload(download) {
      const path = await download.path();
      downloads.push({ name: download.suggestedFilename(), text: readFileSync(path, "utf8") });
      if (downloads.length === expected) {
        p.off("download", onDownload);
        resolve();
      }
    });
  });
  await box.locator("button", { hasText: /^Export$/ }).click();
  await collect;
  return downloads;
}

/** The console's lines in order as "rx text" or "tx text", with " # " and the comment of a commented line. */
function paneLines(p: Page): Promise<string[]> {
  return p.locator(".vx-console-row").evaluateAll((rows) =>
    rows
      .map((r) => {
        const direction = r.getAttribute("data-direction") ?? "";
        const text = r.querySelector(".vx-console-text")?.textContent ?? "";
        const dot = r.querySelector(".vx-console-dot-set");
        const comment = dot ? ` # ${dot.getAttribute("title") ?? ""}` : "";
        return { at: Number(r.getAttribute("data-line-index")), shown: `${direction} ${direction === "tx" ? text.replace(/^TX/, "") : text}${comment}` };
      })
      .sort((a, b) => a.at - b.at)
      .map((line) => line.shown),
  );
}

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "vellox-vault-e2e-"));
  mkdirSync(onDisk("Fixtures"), { recursive: true });
  cpSync(join(FIXTURES, "Bench Run #1"), onDisk("Fixtures", "Bench Run #1"), { recursive: true });
  cpSync(join(FIXTURES, "Bench Run #1"), onDisk("Fixtures", "Hostile"), { recursive: true });
  writeFileSync(onDisk("Fixtures", "Hostile", "notes.md"), HOSTILE_NOTES);
  writeFileSync(onDisk("Fixtures", "Hostile", "metadata.json"), readFileSync(onDisk("Fixtures", "Hostile", "metadata.json"), "utf8").replace("s_fixture1", "s_hostile1").replace("Bench Run #1", "Hostile"));
  port = await openPtyPair();
  vellox = await startVellox({ home, extraPorts: [port.device] });
  browser = await launchBrowser();
  const context = await newContext(browser);
  page = await context.newPage();
  page.on("pageerror", (e) => pageErrors.push(e.message));
  await page.goto(vellox.url);
  await page.locator('[data-testid="vault-browser"]').waitFor();
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
  await vellox?.stop();
  await port?.close();
  if (home) rmSync(home, { recursive: true, force: true });
});

describe("vault browser", () => {
  it("shows the vault, records a new connection and asks on close; Save to Vault keeps it in Inbox", async () => {
    await page.locator(".vx-vault-path", { hasText: "Lumadorix/Vault" }).waitFor();
    await page.locator('[role=switch][title="Auto-log on — click to disable"]').waitFor();
    await connect(page, port.device);
    const folder = await autoLogRow(page);
    expect(folder.startsWith("Auto Log/")).toBe(true);
    await row(page, "Auto Log").waitFor();
    // The recording's two pulsing dots (the tree's and the recording bar's) keep one phase.
    await eventually(async () => {
      const phases = await page.evaluate(() =>
        [...document.querySelectorAll<HTMLElement>(".vx-pulse")].map((dot) => dot.dataset.pulse ?? ""),
      );
      return phases.length >= 2 && phases.every((phase) => phase !== "" && phase === phases[0]);
    }, "the pulsing dots in one phase");
    await port.write("first line\r\nsecond line\r\n");
    await eventually(() => logText(folder).includes("second line"), "the recording on disk");

    await page.locator(`[role="tab"][data-session-key="${port.device}"] button[title="Close session"]`).click();
    const ask = dialog(page, "Save this session log?");
    await ask.waitFor();
    await ask.locator("input").fill("motor-test");
    await ask.locator("button", { hasText: "Save to Vault" }).click();
    await page.locator(`[role="tab"][data-session-key="${port.device}"]`).waitFor({ state: "detached" });
    await eventually(() => logText("Inbox/motor-test").includes("second line"), "the saved recording in Inbox");
    expect(existsSync(onDisk(folder))).toBe(false);
    await row(page, "Inbox/motor-test").waitFor();
  });

  it("Discard log closes the session and removes its recording", async () => {
    await connect(page, port.device);
    const folder = await autoLogRow(page);
    await port.write("throwaway\n");
    await eventually(() => logText(folder).includes("throwaway"), "the recording on disk");
    await page.locator(`[role="tab"][data-session-key="${port.device}"] button[title="Close session"]`).click();
    await dialog(page, "Save this session log?").locator("button", { hasText: "Discard log" }).click();
    await eventually(() => !existsSync(onDisk(folder)), "the discarded folder to go");
    await row(page, folder).waitFor({ state: "detached" });
  });

  it("creates, renames, moves and deletes folders from the tree", async () => {
    await page.locator("button", { hasText: "+ Folder" }).click();
    await page.locator(".vx-vault-new-folder").fill("Bench");
    await page.locator(".vx-vault-new-folder").press("Enter");
    await row(page, "Bench").waitFor();
    expect(existsSync(onDisk("Bench"))).toBe(true);

    await row(page, "Bench").click({ button: "right" });
    await menuItem(page, "Rename").click();
    await page.locator(".vx-vault-rename").fill("Rig");
    await page.locator(".vx-vault-rename").press("Enter");
    await row(page, "Rig").waitFor();
    expect(existsSync(onDisk("Rig")) && !existsSync(onDisk("Bench"))).toBe(true);

    await row(page, "Rig").click({ button: "right" });
    await menuItem(page, "New folder inside").click();
    await page.locator(".vx-vault-new-folder").fill("Inner");
    await page.locator(".vx-vault-new-folder").press("Enter");
    await row(page, "Rig/Inner").waitFor();

    await dragOnto(page, row(page, "Inbox/motor-test"), row(page, "Rig"));
    await row(page, "Rig/motor-test").waitFor();
    expect(existsSync(onDisk("Rig", "motor-test", "log.jsonl"))).toBe(true);

    await row(page, "Rig/Inner").click({ button: "right" });
    await menuItem(page, "Delete…").click();
    await page.locator(".vx-vault-confirm", { hasText: "Delete permanently?" }).locator("button", { hasText: "Delete" }).click();
    await row(page, "Rig/Inner").waitFor({ state: "detached" });
    expect(existsSync(onDisk("Rig", "Inner"))).toBe(false);
  });

  it("Log here records the active port into a new named folder", async () => {
    await page.locator('[role=switch]').click();
    await page.locator('[role=switch][title="Auto-log off — click to enable"]').waitFor();
    await connect(page, port.device);
    await row(page, "Rig").click({ button: "right" });
    await menuItem(page, `Log here (`).click();
    const name = dialog(page, "Name this session");
    await name.locator("input").fill("probe");
    await name.locator("button", { hasText: "Start Logging" }).click();
    await row(page, "Rig/probe").waitFor();
    await page.locator(".vx-recbar", { hasText: "Logging to Rig/probe" }).waitFor();
    await port.write("probe data\n");
    await eventually(() => logText("Rig/probe").includes("probe data"), "the recording in Rig/probe");
    await page.locator(`[role="tab"][data-session-key="${port.device}"] button[title="Close session"]`).click();
    await page.locator(`[role="tab"][data-session-key="${port.device}"]`).waitFor({ state: "detached" });
    await page.locator('[role=switch]').click();
  });

  it("exports a recording as plain text and CSV exactly as the fixtures", async () => {
    const exportAs = (format: string, notes: string) => exportLog(page, "Fixtures/Bench Run #1", format, notes);
    const today = new Date().toISOString().slice(0, 10);
    const [txt] = await exportAs("Plain Text (.txt)", "Append to the .txt file");
    expect(txt).toEqual({ name: `serial_Bench_Run__1_${today}.txt`, text: readFileSync(join(FIXTURES, "expected.txt"), "utf8") });
    const files = await exportAs("CSV (.csv)", "Export as notes.md");
    expect(files).toEqual([
      { name: `serial_Bench_Run__1_${today}.csv`, text: readFileSync(join(FIXTURES, "expected.csv"), "utf8") },
      { name: `serial_Bench_Run__1_${today}_notes.md`, text: readFileSync(join(FIXTURES, "expected_notes.md"), "utf8") },
    ]);
  });

  it("keeps typed notes after the panel closes, and a line comment in comments.json and the list", async () => {
    await row(page, "Fixtures/Bench Run #1").click();
    await page.locator('[role="tab"][data-session-key="Fixtures/Bench Run #1"]').waitFor();
    await page.locator(".vx-tab-toggles button", { hasText: "Notes" }).click();
    const editor = page.locator('[data-testid="notes-editor"] textarea');
    await eventually(async () => (await editor.inputValue()).includes("All good."), "the notes read from disk");
    await editor.click();
    await page.keyboard.press("Control+End");
    await page.keyboard.type("typed in the test");
    await page.locator(".vx-tab-toggles button", { hasText: "Notes" }).click();
    await eventually(
      () => readFileSync(onDisk("Fixtures", "Bench Run #1", "notes.md"), "utf8").endsWith("typed in the test"),
      "the notes on disk",
    );

    await page.locator('.vx-console-row[data-line-index="2"]').click({ button: "right" });
    await page.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
    await page.locator('[data-testid="comment-editor"] textarea').fill("reset sent here");
    await page.locator('[data-testid="comment-editor"] textarea').press("Control+Enter");
    await page.locator('.vx-console-row[data-line-index="2"] .vx-console-dot-set').waitFor();
    await eventually(() => {
      const saved = JSON.parse(readFileSync(onDisk("Fixtures", "Bench Run #1", "comments.json"), "utf8")) as Array<{ line: number; text: string }>;
      return saved.some((c) => c.line === 2 && c.text === "reset sent here");
    }, "the comment on disk");
    await page.locator(".vx-tab-toggles button", { hasText: "Comments" }).click();
    await page.locator('[data-testid="comments-list"]', { hasText: "reset sent here" }).waitFor();
    await page.locator('[data-testid="comments-list"]', { hasText: "3 comments" }).waitFor();
  });

  it("runs nothing from a hostile notes.md", async () => {
    await row(page, "Fixtures/Hostile").click();
    await page.locator('[role="tab"][data-session-key="Fixtures/Hostile"]').waitFor();
    const toggle = page.locator(".vx-tab-toggles button", { hasText: "Notes" });
    if ((await toggle.getAttribute("aria-pressed")) !== "true") await toggle.click();
    await eventually(
      async () => (await page.locator('[data-testid="notes-editor"] textarea').inputValue()).includes("onerror"),
      "the hostile notes in the editor",
    );
    await page.waitForTimeout(300);
    expect(await page.evaluate(() => (window as { __pwned?: unknown }).__pwned)).toBeUndefined();
    expect(await page.locator('[data-testid="notes-editor"] img, [data-testid="notes-editor"] script').count()).toBe(0);
    expect(pageErrors).toEqual([]);
  });
  it("shows notes and comments below the stats bar in the dark theme's colours, and counts the comments in the pane menu", async () => {
    await page.locator('button[title="Settings"]').click();
    await page.locator('button[title="Dark mode"]').click();
    await page.locator('[role=dialog][aria-label="Settings"] button', { hasText: "Close" }).click();
    await row(page, "Fixtures/Bench Run #1").click();
    await page.locator('[role="tab"][data-session-key="Fixtures/Bench Run #1"].vx-tab-active').waitFor();
    for (const toggle of ["Notes", "Comments"]) {
      const button = page.locator(".vx-tab-toggles button", { hasText: toggle });
      if ((await button.getAttribute("aria-pressed")) !== "true") await button.click();
    }
    await page.locator('[data-testid="notes-editor"] .w-md-editor-toolbar-divider').first().waitFor();
    await page.locator('[data-testid="comments-list"]', { hasText: "3 comments" }).waitFor();

    const shown = await page.evaluate(() => {
      const colour = (value: string) => {
        const probe = document.createElement("div");
        probe.style.color = value;
        document.body.append(probe);
        const computed = getComputedStyle(probe).color;
        probe.remove();
        return computed;
      };
      const box = (selector: string) => document.querySelector(selector)?.getBoundingClientRect();
      const editor = document.querySelector('[data-testid="notes-editor"] .w-md-editor') as HTMLElement;
      const toolbar = editor.querySelector(".w-md-editor-toolbar") as HTMLElement;
      const divider = editor.querySelector(".w-md-editor-toolbar-divider") as HTMLElement;
      const stats = box("[data-testid=stats-bar]");
      const notes = box('[data-testid="notes-editor"]');
      const comments = box('[data-testid="comments-list"]');
      const footer = box(".vx-pane .vx-recbar");
      return {
        colourMode: editor.closest("[data-color-mode]")?.getAttribute("data-color-mode"),
        divider: getComputedStyle(divider).backgroundColor === colour("var(--vellox-border)"),
        accent: colour(getComputedStyle(editor).getPropertyValue("--color-accent-fg")) === colour("var(--vellox-accent)"),
        canvasSubtle: colour(getComputedStyle(editor).getPropertyValue("--color-canvas-subtle")) === colour("var(--vellox-surface-2)"),
        toolbarPadding: getComputedStyle(toolbar).padding,
        heights: [notes?.height, comments?.height],
        order: stats && notes && comments && footer ? [stats.bottom <= notes.top, notes.bottom <= comments.top, comments.bottom <= footer.top] : null,
        activeTabShadow: getComputedStyle(document.querySelector(".vx-tab-active") as Element).boxShadow,
      };
    });
    expect(shown).toEqual({
      colourMode: "dark",
      divider: true,
      accent: true,
      canvasSubtle: true,
      toolbarPadding: "4px 6px",
      heights: [224, 192],
      order: [true, true, true],
      activeTabShadow: "none",
    });

    await page.locator('button[title="Pane options"]').click();
    expect(await page.locator(".vx-menu [role=menuitem] > span:first-child", { hasText: /^Comments/ }).textContent()).toBe("Comments (3)");
    await page.locator('button[title="Pane options"]').click();
    await page.locator('button[title="Settings"]').click();
    await page.locator('button[title="Light mode"]').click();
    await page.locator('[role=dialog][aria-label="Settings"] button', { hasText: "Close" }).click();
    for (const toggle of ["Notes", "Comments"]) await page.locator(".vx-tab-toggles button", { hasText: toggle }).click();
    await page.locator('[data-testid="comments-list"]').waitFor({ state: "detached" });
  });
});

describe("a recording with hex sends and comments", () => {
  it("keeps each send on a line of its own and each comment on its line, live, reopened and exported", async () => {
    const ownHome = mkdtempSync(join(tmpdir(), "vellox-sends-e2e-"));
    // A recording an earlier run left: its offer shows that the window's start-up scan is over, so
    // the scan cannot meet the recording this journey starts.
    cpSync(join(FIXTURES, "Bench Run #1"), join(vaultDir(ownHome), "Auto Log", "earlier run"), { recursive: true });
    const pty = await openPtyPair();
    const context = await newContext(browser);
    const ownVellox = await startVellox({ home: ownHome, extraPorts: [pty.device] });
    try {
      const p = await context.newPage();
      await p.goto(ownVellox.url);
      const offer = dialog(p, "Unsaved sessions found");
      await offer.locator("button", { hasText: "Restore to Inbox" }).click();
      await offer.waitFor({ state: "detached" });
      await connect(p, pty.device);
      const folder = await autoLogRow(p);
      const onOwnDisk = (...parts: string[]) => join(vaultDir(ownHome), ...parts);
      const consoleRow = (text: string) => p.locator(".vx-console-row", { hasText: text });
      const field = p.locator('input[aria-label="Send to device"]');
      let taken = 0;
      const deviceGets = async (count: number) => {
        const all = await pty.readUntil((bytes) => bytes.length >= taken + count);
        taken += count;
        return all.subarray(taken - count, taken).toString("latin1");
      };

      // A line, then Clear Buffer: the live pane numbers from 0 again, the recording does not.
      await pty.write("boot ok\r\n");
      await consoleRow("boot ok").waitFor();
      await p.locator('button[title="Pane options"]').click();
      await p.locator("button", { hasText: "Clear Buffer" }).click();
      await consoleRow("boot ok").waitFor({ state: "detached" });

      // A hex send while a received line is half way in, and a text send after received text
      // without a line end.
      await pty.write("hello\r\n[INF");
      await consoleRow("hello").waitFor();
      await p.locator('button[title="Text mode — click for hex"]').click();
      await field.fill("6C");
      await field.press("Enter");
      expect(await deviceGets(1)).toBe("l");
      await consoleRow("6C").waitFor();
      await pty.write("O] ready\r\n> ");
      await consoleRow("[INFO] ready").waitFor();
      await p.locator('button[title="Hex mode — click for text"]').click();
      await field.fill("reset");
      await field.press("Enter");
      expect(await deviceGets(6)).toBe("reset\n");
      await pty.write("done\r\n");
      await consoleRow("> done").waitFor();

      for (const [text, comment] of [
        ["6C", "hex sent"],
        ["[INFO] ready", "after the hex send"],
      ] as const) {
        await consoleRow(text).click({ button: "right" });
        await p.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
        await p.locator('[data-testid="comment-editor"] textarea').fill(comment);
        await p.locator('[data-testid="comment-editor"] textarea').press("Control+Enter");
        await consoleRow(text).locator(".vx-console-dot-set").waitFor();
      }
      const live = ["rx hello", "tx 6C # hex sent", "rx [INFO] ready # after the hex send", "tx reset", "rx > done"];
      await expect.poll(() => paneLines(p)).toEqual(live);
      const onDiskText = (file: string) => (existsSync(onOwnDisk(folder, file)) ? readFileSync(onOwnDisk(folder, file), "utf8") : "");
      await eventually(
        () => onDiskText("log.jsonl").includes("done") && onDiskText("comments.json").includes("after the hex send"),
        "the recording and its comments on disk",
      );

      await p.locator(".vx-recbar button", { hasText: "Save to Vault" }).click();
      const save = dialog(p, "Save to Vault");
      await save.locator("input").fill("hex sends");
      await save.locator("button", { hasText: "Save to Vault" }).click();
      await p.locator(".vx-recbar", { hasText: "Logging to Inbox/hex sends" }).waitFor();
      await p.locator(`[role="tab"][data-session-key="${pty.device}"] button[title="Close session"]`).click();
      await p.locator(`[role="tab"][data-session-key="${pty.device}"]`).waitFor({ state: "detached" });

      // Reopened: the line from before the clear too, everything else as the live pane showed it.
      await row(p, "Inbox/hex sends").click();
      await p.locator('[role="tab"][data-session-key="Inbox/hex sends"]').waitFor();
      await expect.poll(() => paneLines(p)).toEqual(["rx boot ok", ...live]);

      const [txt] = await exportLog(p, "Inbox/hex sends", "Plain Text (.txt)", "Don't include");
      expect(txt!.text.split("\n").map((line) => line.replace(/^\[\d\d:\d\d:\d\d\.\d{3}\] /, ""))).toEqual([
        "   boot ok",
        "   hello",
        "TX 6C",
        '         # ── Comment: "hex sent"',
        "   [INFO] ready",
        '         # ── Comment: "after the hex send"',
        "TX reset",
        "   > done",
      ]);
      const [csv] = await exportLog(p, "Inbox/hex sends", "CSV (.csv)", "Don't include");
      expect(csv!.text.split("\n").map((line) => line.split(",").slice(2).join(","))).toEqual([
        "direction,data,comment",
        "rx,boot ok,",
        "rx,hello,",
        "tx,6C,hex sent",
        "rx,[INFO] ready,after the hex send",
        "tx,reset,",
        "rx,> done,",
      ]);
    } finally {
      await context.close();
      await ownVellox.stop();
      await pty.close();
      rmSync(ownHome, { recursive: true, force: true });
    }
  });
});

/** The three ways to save a running recording, each with the text its failure starts with. */
const SAVE_PATHS: Array<{ way: string; dialogTitle: string; failure: string; open: (p: Page, folder: string, device: string) => Promise<void> }> = [
  {
    way: "closing its tab",
    dialogTitle: "Save this session log?",
    failure: "Save failed: ",
    open: (p, _folder, device) => p.locator(`[role="tab"][data-session-key="${device}"] button[title="Close session"]`).click(),
  },
  {
    way: "its recording bar",
    dialogTitle: "Save to Vault",
    failure: "Save failed: ",
    open: (p) => p.locator(".vx-recbar button", { hasText: "Save to Vault" }).click(),
  },
  {
    way: "the vault browser's menu",
    dialogTitle: "Save to Vault",
    failure: "Save to vault failed: ",
    open: async (p, folder) => {
      await row(p, folder).click({ button: "right" });
      await menuItem(p, "Save to Vault…").click();
    },
  },
];

describe("a save into a vault that cannot take it", () => {
  it("shows why, keeps the session recording into its folder, and loses no line", async () => {
    const ownHome = mkdtempSync(join(tmpdir(), "vellox-failed-save-e2e-"));
    const pty = await openPtyPair();
    const context = await newContext(browser);
    // A file where "Inbox" belongs: nothing can be made inside it. (A read-only folder would not
    // stop a program that runs as root.)
    mkdirSync(vaultDir(ownHome), { recursive: true });
    writeFileSync(join(vaultDir(ownHome), "Inbox"), "not a folder");
    const ownVellox = await startVellox({ home: ownHome, extraPorts: [pty.device] });
    try {
      const p = await context.newPage();
      await p.goto(ownVellox.url);
      await connect(p, pty.device);
      const folder = await autoLogRow(p);
      const log = () => readFileSync(join(vaultDir(ownHome), folder, "log.jsonl"), "utf8");
      const written: string[] = [];
      const record = async (line: string) => {
        written.push(line);
        await pty.write(`${line}\n`);
        await eventually(() => existsSync(join(vaultDir(ownHome), folder, "log.jsonl")) && log().includes(line), `"${line}" in ${folder}`);
      };
      await record("before any save");

      for (const { way, dialogTitle, failure, open } of SAVE_PATHS) {
        await open(p, folder, pty.device);
        const box = dialog(p, dialogTitle);
        await box.locator("input").fill("kept");
        await box.locator("button", { hasText: "Save to Vault" }).click();
        const error = p.locator(".vx-error-bar .vx-error-text");
        await error.waitFor();
        const text = (await error.textContent()) ?? "";
        expect(text.startsWith(failure) && text.length > failure.length, `${way}: "${text}"`).toBe(true);
        await p.locator(".vx-error-close").click();
        await error.waitFor({ state: "detached" });
        // The session is still open and still an unsaved recording in its Auto Log folder.
        await p.locator(`[role="tab"][data-session-key="${pty.device}"]`).waitFor();
        await p.locator(".vx-recbar", { hasText: "not saved to vault" }).waitFor();
        await row(p, folder).locator('[title="Auto-logging (unsaved)"]').waitFor();
        await record(`after the failed save from ${way}`);
      }

      // Once "Inbox" can be made, the same recording saves with every line it received.
      rmSync(join(vaultDir(ownHome), "Inbox"));
      await SAVE_PATHS[0]!.open(p, folder, pty.device);
      const ask = dialog(p, "Save this session log?");
      await ask.locator("input").fill("kept");
      await ask.locator("button", { hasText: "Save to Vault" }).click();
      await p.locator(`[role="tab"][data-session-key="${pty.device}"]`).waitFor({ state: "detached" });
      const saved = readFileSync(join(vaultDir(ownHome), "Inbox", "kept", "log.jsonl"), "utf8");
      for (const line of written) expect(saved).toContain(line);
      expect(existsSync(join(vaultDir(ownHome), folder))).toBe(false);
    } finally {
      await context.close();
      await ownVellox.stop();
      await pty.close();
      rmSync(ownHome, { recursive: true, force: true });
    }
  });
});

describe("recordings left by a killed program", () => {
  it("are offered at the next start and restored to Inbox", async () => {
    const ownHome = mkdtempSync(join(tmpdir(), "vellox-orphans-e2e-"));
    const pty = await openPtyPair();
    const context = await newContext(browser);
    try {
      const first = await startVellox({ home: ownHome, extraPorts: [pty.device] });
      const p1 = await context.newPage();
      await p1.goto(first.url);
      await connect(p1, pty.device);
      const folder = await autoLogRow(p1);
      await pty.write("before the crash\n");
      await eventually(() => existsSync(join(vaultDir(ownHome), folder, "log.jsonl")), "the recording on disk");
      first.process.kill("SIGKILL");
      await new Promise((r) => first.process.once("exit", r));
      await p1.close();

      const second = await startVellox({ home: ownHome, extraPorts: [pty.device] });
      try {
        const p2 = await context.newPage();
        await p2.goto(second.url);
        const offer = dialog(p2, "Unsaved sessions found");
        await offer.waitFor();
        expect(await offer.textContent()).toContain("Found 1 unsaved auto-log session from a previous run.");
        for (const [label, property, token] of [
          ["Restore to Inbox", "backgroundColor", "var(--vellox-warn)"],
          ["Discard all", "color", "var(--vellox-danger)"],
        ] as const) {
          const look = await buttonLook(p2, "Unsaved sessions found", label, property, token);
          expect(look.shown, label).toBe(look.expected);
        }
        await offer.locator("button", { hasText: "Restore to Inbox" }).click();
        await offer.waitFor({ state: "detached" });
        const name = folder.slice(folder.lastIndexOf("/") + 1);
        await eventually(() => existsSync(join(vaultDir(ownHome), "Inbox", name, "log.jsonl")), "the restored recording");
        expect(readdirSync(join(vaultDir(ownHome), "Auto Log"))).not.toContain(name);
      } finally {
        await second.stop();
      }
    } finally {
      await context.close();
      await pty.close();
      rmSync(ownHome, { recursive: true, force: true });
    }
  });
});

// Notes, comments and names of one recording in two pages of one program: each page follows what the
// other saved, a change made over the other page's saved change is never lost without a word, and a
// rename in one page is followed by the other, whose next note and comment go to the renamed folder.
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Browser, Page, Route } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openAppPage } from "./support/browser";
import { eventually } from "./support/eventually";
import { startVellox, type Vellox } from "./support/vellox";

let browser: Browser;
let vellox: Vellox;
let home: string;

const vaultRoot = () => join(home, "Lumadorix", "Vault");
const onDisk = (...parts: string[]) => join(vaultRoot(), ...parts);
const treeRow = (p: Page, id: string) => p.locator(`.vx-vault-row[data-node-id="${id}"]`);
const tab = (p: Page, key: string) => p.locator(`[role="tab"][data-session-key="${key}"]`);
const toggle = (p: Page, label: string) => p.locator(".vx-tab-toggles button", { hasText: label });
const notesField = (p: Page) => p.locator('[data-testid="notes-editor"] textarea');
const savedElsewhere = (p: Page) => p.locator('[data-testid="notes-saved-elsewhere"]');
const consoleRow = (p: Page, text: string) => p.locator(".vx-console-row", { hasText: text });
const commentDot = (p: Page, line: string, text: string) => consoleRow(p, line).locator(`.vx-console-dot-set[title="${text}"]`);
const commentEditor = (p: Page) => p.locator('[data-testid="comment-editor"]');

/** A recording of `lines` in the vault folder `rel`, with `notes` and `comments`, as the program writes one. */
function writeRecording(rel: string, lines: string[], notes = "", comments: object[] = []): void {
  const folder = onDisk(rel);
  mkdirSync(folder, { recursive: true });
  const log = lines.map((line, i) => {
    const data = `${line}\r\n`;
    const hex = [...Buffer.from(data)].map((b) => b.toString(16).toUpperCase().padStart(2, "0")).join(" ");
    return JSON.stringify({ data, dir: "rx", hex, ts: 1_700_000_000_000 + i * 100 });
  });
  writeFileSync(join(folder, "log.jsonl"), log.join("\n") + "\n");
  const name = rel.slice(rel.lastIndexOf("/") + 1);
  writeFileSync(
    join(folder, "metadata.json"),
    JSON.stringify({ id: "s_0a1b2c3d", name, portName: "/dev/ttyFIX", deviceId: null, baudRate: 115200, dataBits: 8, parity: "none", stopBits: 1, startedAt: 1_700_000_000_000, endedAt: null, lineCount: 0, byteCount: 0 }),
  );
  writeFileSync(join(folder, "notes.md"), notes);
  writeFileSync(join(folder, "comments.json"), JSON.stringify(comments, null, 2));
}

function notesOnDisk(rel: string): string {
  return readFileSync(onDisk(rel, "notes.md"), "utf8");
}

function commentsOnDisk(rel: string): Array<{ id: string; text: string }> {
  return JSON.parse(readFileSync(onDisk(rel, "comments.json"), "utf8")) as Array<{ id: string; text: string }>;
}

/** A page showing the recording `rel` in its tab, with the panel `panel` open. */
async function pageShowing(rel: string, panel: "Notes" | "Comments"): Promise<Page> {
  const p = await openAppPage(browser, vellox.url);
  await treeRow(p, rel).click();
  await tab(p, rel).waitFor();
  await toggle(p, panel).click();
  return p;
}

/** Types `text` at the end of the page's notes. */
async function typeAtEnd(p: Page, text: string): Promise<void> {
  await notesField(p).click();
  await p.keyboard.press("Control+End");
  await p.keyboard.type(text);
}

async function notesShown(p: Page, text: string, what: string): Promise<void> {
  await eventually(async () => (await notesField(p).inputValue()) === text, what);
}

/** Holds the page's saves of notes until `release` is called; `held` resolves once one is held. */
async function holdNotesSaves(p: Page): Promise<{ held: Promise<void>; release: () => Promise<void> }> {
  const routes: Route[] = [];
  let heldOne: () => void = () => undefined;
  const held = new Promise<void>((resolve) => (heldOne = resolve));
  const isSave = (url: URL) => /\/ipc\/(edit|write)_notes$/.test(url.pathname);
  await p.route(isSave, (route) => {
    routes.push(route);
    heldOne();
  });
  return {
    held,
    release: async () => {
      for (const route of routes) await route.continue();
      await p.unroute(isSave);
    },
  };
}

/** Opens the comment editor on the comment of the console line holding `line`. */
async function editCommentOn(p: Page, line: string): Promise<void> {
  await consoleRow(p, line).click({ button: "right" });
  await p.locator(".vx-line-menu [role=menuitem]", { hasText: "Edit comment" }).click();
  await commentEditor(p).waitFor();
}

async function saveCommentText(p: Page, text: string): Promise<void> {
  const field = commentEditor(p).locator("textarea");
  await field.fill(text);
  await field.press("Control+Enter");
}

/** Records whether `path` ever exists from now until `stop` is called, looking every few milliseconds. */
function watchForPath(path: string): { stop: () => boolean } {
  let seen = existsSync(path);
  const timer = setInterval(() => (seen ||= existsSync(path)), 10);
  return {
    stop: () => {
      clearInterval(timer);
      return seen || existsSync(path);
    },
  };
}

beforeAll(async () => {
  home = mkdtempSync(join(tmpdir(), "vellox-notes-e2e-"));
  writeRecording("Inbox/notes run", ["N01 boot", "N02 ready"], "first line of notes");
  const comment = { id: "c_shared", line: 1, linePreview: "C02 temp 20", text: "first comment", createdAt: 1_700_000_001_000, updatedAt: 1_700_000_001_000 };
  writeRecording("Inbox/comment run", ["C01 boot", "C02 temp 20", "C03 temp 21"], "", [comment]);
  writeRecording("Inbox/reopen-1", ["R01 boot", "R02 temp 20", "R03 temp 21"]);
  vellox = await startVellox({ home });
  browser = await launchBrowser();
});

afterAll(async () => {
  await browser?.close().catch(() => undefined);
  await vellox?.stop();
  if (home) rmSync(home, { recursive: true, force: true });
});

describe("one recording's notes, comments and name in two pages", () => {
  it("notes typed in two pages: each follows the other's save, and a save over the other's is shown, not lost", async () => {
    const rel = "Inbox/notes run";
    const one = await pageShowing(rel, "Notes");
    const two = await pageShowing(rel, "Notes");
    for (const p of [one, two]) await notesShown(p, "first line of notes", "the notes read from disk");

    // Page one's saved change shows in page two, which has typed nothing.
    await typeAtEnd(one, ", from page one");
    await eventually(() => notesOnDisk(rel) === "first line of notes, from page one", "page one's notes on disk");
    await notesShown(two, "first line of notes, from page one", "page two following page one's save");

    // Both type at once: page two's save reaches the program only after page one's.
    const slow = await holdNotesSaves(two);
    await typeAtEnd(two, ", and page two");
    await slow.held;
    await typeAtEnd(one, ", and page one");
    await eventually(() => notesOnDisk(rel).endsWith(", and page one"), "page one's second save on disk");
    await slow.release();

    // Page two is told, keeps its text and shows page one's beside it; the file keeps page one's.
    await savedElsewhere(two).waitFor();
    await two.locator(".vx-notes-status", { hasText: "The notes were changed elsewhere since they were read" }).waitFor();
    expect(await savedElsewhere(two).locator("pre").textContent()).toBe("first line of notes, from page one, and page one");
    expect(await notesField(two).inputValue()).toBe("first line of notes, from page one, and page two");
    expect(notesOnDisk(rel)).toBe("first line of notes, from page one, and page one");

    // Page two keeps its own text, knowingly; page one, with nothing unsaved, follows it.
    await savedElsewhere(two).locator("button", { hasText: "Keep mine" }).click();
    await eventually(() => notesOnDisk(rel) === "first line of notes, from page one, and page two", "page two's choice on disk");
    await savedElsewhere(two).waitFor({ state: "detached" });
    await notesShown(one, "first line of notes, from page one, and page two", "page one following page two's save");
    await one.context().close();
    await two.context().close();
  }, 120_000);

  it("one comment edited in two pages: the later edit of a changed or deleted comment is refused and kept in its editor", async () => {
    const rel = "Inbox/comment run";
    const one = await pageShowing(rel, "Comments");
    const two = await pageShowing(rel, "Comments");
    for (const p of [one, two]) await commentDot(p, "C02", "first comment").waitFor();

    // Page one opens the comment; page two changes it meanwhile, and page one's row follows.
    await editCommentOn(one, "C02");
    await editCommentOn(two, "C02");
    await saveCommentText(two, "changed on page two");
    await commentDot(one, "C02", "changed on page two").waitFor();
    await saveCommentText(one, "changed on page one");
    const refused = commentEditor(one).locator('[role="alert"]', { hasText: "This comment was changed elsewhere since it was read" });
    await refused.waitFor();
    expect(await commentEditor(one).locator("textarea").inputValue()).toBe("changed on page one");
    expect(commentsOnDisk(rel).map((c) => c.text)).toEqual(["changed on page two"]);

    // Saved again, knowingly: it replaces page two's text, and page two follows.
    await commentEditor(one).locator("textarea").press("Control+Enter");
    await commentEditor(one).waitFor({ state: "detached" });
    await eventually(() => commentsOnDisk(rel)[0]?.text === "changed on page one", "page one's edit on disk");
    await commentDot(two, "C02", "changed on page one").waitFor();

    // Page two deletes the comment while page one edits it: the edit does not bring it back.
    await editCommentOn(one, "C02");
    await two.locator('[data-testid="comments-list"] .vx-comment', { hasText: "changed on page one" }).hover();
    await two.locator('[data-testid="comments-list"] button[title="Delete comment"]').click();
    await eventually(() => commentsOnDisk(rel).length === 0, "the deletion on disk");
    await saveCommentText(one, "edited after the deletion");
    await commentEditor(one).locator('[role="alert"]', { hasText: "This comment was deleted elsewhere since it was read" }).waitFor();
    expect(await commentEditor(one).locator("textarea").inputValue()).toBe("edited after the deletion");
    expect(commentsOnDisk(rel)).toEqual([]);
    await one.context().close();
    await two.context().close();
  }, 120_000);

  it("a recording renamed in one page: the other page's tab, notes and comments follow it, and no stray folder appears", async () => {
    const before = "Inbox/reopen-1";
    const after = "Inbox/reopen renamed";
    const renaming = await openAppPage(browser, vellox.url);
    const showing = await pageShowing(before, "Notes");
    await notesShown(showing, "", "the empty notes");

    // Page two's notes reach the program only after the rename.
    const late = await holdNotesSaves(showing);
    await typeAtEnd(showing, "typed before the rename");
    await late.held;
    await treeRow(renaming, before).click({ button: "right" });
    await renaming.locator(".vx-vault-menu [role=menuitem]", { hasText: "Rename" }).click();
    await renaming.locator(".vx-vault-rename").fill("reopen renamed");
    await renaming.locator(".vx-vault-rename").press("Enter");
    await treeRow(renaming, after).waitFor();
    await eventually(() => !existsSync(onDisk(before)), "the old folder gone");
    const stray = watchForPath(onDisk(before));
    await late.release();

    // The other page's tab follows, still shown, named as the folder now is, its notes saved there.
    await tab(showing, after).waitFor();
    expect(await tab(showing, before).count()).toBe(0);
    await tab(showing, after).locator(".vx-tab-label", { hasText: "reopen renamed" }).waitFor();
    await eventually(() => existsSync(onDisk(after, "notes.md")) && notesOnDisk(after) === "typed before the rename", "the notes in the renamed folder");
    expect(await notesField(showing).inputValue()).toBe("typed before the rename");

    // Its next comment goes to the renamed folder.
    await consoleRow(showing, "R02").click({ button: "right" });
    await showing.locator(".vx-line-menu [role=menuitem]", { hasText: "Add comment" }).click();
    await saveCommentText(showing, "after the rename");
    await commentDot(showing, "R02", "after the rename").waitFor();
    await eventually(() => commentsOnDisk(after).some((c) => c.text === "after the rename"), "the comment in the renamed folder");
    await treeRow(showing, after).waitFor();
    expect(await treeRow(showing, before).count()).toBe(0);
    expect(stray.stop()).toBe(false);
    await renaming.context().close();
    await showing.context().close();
  }, 120_000);
});

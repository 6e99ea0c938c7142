import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NOTES_SAVE_DELAY_MS, NotesAutosave, type NotesView } from "./notesAutosave";

/** A folder → notes store standing in for the vault's notes files, with its own failures. */
function notesFiles(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const writes: Array<[string, string]> = [];
  let failWrites: string | null = null;
  let failReads: string | null = null;
  return {
    files,
    writes,
    failWritesWith: (text: string | null) => (failWrites = text),
    failReadsWith: (text: string | null) => (failReads = text),
    io: {
      read: (folder: string) => (failReads ? Promise.reject(failReads) : Promise.resolve(files.get(folder) ?? "")),
      write: (folder: string, text: string) => {
        writes.push([folder, text]);
        if (failWrites) return Promise.reject(failWrites);
        files.set(folder, text);
        return Promise.resolve(null);
      },
    },
  };
}

function editor(initial: Record<string, string> = {}) {
  const disk = notesFiles(initial);
  const views: NotesView[] = [];
  const notes = new NotesAutosave(disk.io, (view) => views.push(view));
  return { disk, views, notes };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("notes autosave", () => {
  it("shows the folder's notes and saves once, 500 ms after the last key", async () => {
    const { disk, notes } = editor({ "Inbox/a": "# old" });
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    expect(notes.view).toEqual({ text: "# old", saving: false, error: null });
    for (const text of ["# o", "# ol", "# old!"]) {
      notes.edit(text);
      await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS - 1);
    }
    expect(disk.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(disk.writes).toEqual([["Inbox/a", "# old!"]]);
    expect(notes.view.saving).toBe(false);
  });

  it("saves a pending edit when the panel closes", async () => {
    const { disk, notes, views } = editor();
    notes.show("Inbox/a");
    notes.edit("typed");
    notes.close();
    await vi.runAllTimersAsync();
    expect(disk.files.get("Inbox/a")).toBe("typed");
    const shown = views.length;
    notes.edit("after close");
    await vi.runAllTimersAsync();
    expect(views.length).toBe(shown);
    expect(disk.writes).toEqual([["Inbox/a", "typed"]]);
  });

  it("saves a pending edit to its own folder when the folder switches", async () => {
    const { disk, notes } = editor({ "Inbox/b": "b notes" });
    notes.show("Inbox/a");
    notes.edit("for a");
    notes.show("Inbox/b");
    await vi.runAllTimersAsync();
    expect(disk.writes).toEqual([["Inbox/a", "for a"]]);
    expect(notes.view.text).toBe("b notes");
  });

  it("switching away and back shows the saved text", async () => {
    const { disk, notes } = editor({ "Inbox/a": "old" });
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    notes.edit("new");
    notes.show("Inbox/b");
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    expect(disk.writes).toEqual([["Inbox/a", "new"]]);
    expect(notes.view.text).toBe("new");
  });

  it("drops a read answer for a folder no longer shown", async () => {
    const { notes } = editor({ "Inbox/a": "a notes", "Inbox/b": "b notes" });
    notes.show("Inbox/a");
    notes.show("Inbox/b");
    await vi.runAllTimersAsync();
    expect(notes.view.text).toBe("b notes");
  });

  it("shows a failed read, then saves the next edit over the file and clears the error", async () => {
    const { disk, notes } = editor();
    disk.failReadsWith("Vault not initialized");
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    expect(notes.view).toEqual({ text: "", saving: false, error: "Vault not initialized" });
    notes.edit(undefined);
    expect(notes.view.error).toBeNull();
    await vi.runAllTimersAsync();
    expect(disk.writes).toEqual([["Inbox/a", ""]]);
  });

  it("shows a failed save until the next edit, without retrying", async () => {
    const { disk, notes } = editor();
    notes.show("Inbox/a");
    disk.failWritesWith("Permission denied");
    notes.edit("x");
    await vi.runAllTimersAsync();
    expect(notes.view).toMatchObject({ saving: false, error: "Permission denied" });
    expect(disk.writes).toHaveLength(1);
    notes.edit("xy");
    expect(notes.view.error).toBeNull();
  });

  it("re-showing the same folder neither re-reads nor drops the text", async () => {
    const { notes } = editor({ "Inbox/a": "file" });
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    notes.edit("typed");
    notes.show("Inbox/a");
    expect(notes.view.text).toBe("typed");
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FolderMoves } from "./folderMoves";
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

describe("notes of a recording saved to the vault", () => {
  const OLD = "Auto Log/ttyUSB0_2026-12-17_07-30";
  const NEW = "Inbox/bench";

  /** A notes editor on the recording's folder, and the save's move as `save_autolog` does it on disk. */
  function recording() {
    const moves = new FolderMoves();
    const disk = notesFiles({ [OLD]: "" });
    const notes = new NotesAutosave(disk.io, () => undefined, moves);
    let finish: (ok: boolean) => void = () => undefined;
    // Copies the folder's files into the new folder and removes the old one, answering when told to.
    const save = () =>
      moves.run(
        OLD,
        () =>
          new Promise<string>((resolve, reject) => {
            finish = (ok) => {
              if (!ok) return reject("Is a directory");
              disk.files.set(NEW, disk.files.get(OLD) ?? "");
              disk.files.delete(OLD);
              resolve(NEW);
            };
          }),
      );
    notes.show(OLD);
    return { disk, notes, save: () => save().catch(() => OLD), finish: (ok: boolean) => finish(ok) };
  }

  it.each<[string, (r: ReturnType<typeof recording>) => Promise<void>, Record<string, string>]>([
    [
      "from the recording bar: the editor then shows the new folder",
      async (r) => {
        r.notes.edit("typed before the save");
        const saved = r.save();
        r.finish(true);
        r.notes.show(await saved);
      },
      { [NEW]: "typed before the save" },
    ],
    [
      "on closing the tab: the editor closes after the save",
      async (r) => {
        r.notes.edit("typed before closing");
        const saved = r.save();
        r.finish(true);
        await saved;
        r.notes.close();
      },
      { [NEW]: "typed before closing" },
    ],
    [
      "the save timer runs out while the folder moves",
      async (r) => {
        r.notes.edit("typed");
        const saved = r.save();
        await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS * 2);
        expect(r.disk.writes).toEqual([]);
        r.finish(true);
        r.notes.show(await saved);
      },
      { [NEW]: "typed" },
    ],
    [
      "typed while the folder moves",
      async (r) => {
        const saved = r.save();
        r.notes.edit("typed during the save");
        r.finish(true);
        r.notes.show(await saved);
      },
      { [NEW]: "typed during the save" },
    ],
    [
      "a failed save: the edit goes to the folder that stayed",
      async (r) => {
        r.notes.edit("kept here");
        const saved = r.save();
        r.finish(false);
        r.notes.show(await saved);
      },
      { [OLD]: "kept here" },
    ],
  ])("%s", async (_name, flow, files) => {
    const r = recording();
    await flow(r);
    await vi.runAllTimersAsync();
    expect(Object.fromEntries(r.disk.files)).toEqual(files);
    expect(r.disk.writes.map(([folder]) => folder)).toEqual(Object.keys(files));
  });

  it("holds nothing for a folder that is not moving", async () => {
    const moves = new FolderMoves();
    const disk = notesFiles();
    const notes = new NotesAutosave(disk.io, () => undefined, moves);
    notes.show("Inbox/other");
    notes.edit("x");
    let done: (to: string) => void = () => undefined;
    const saving = moves.run(OLD, () => new Promise<string>((resolve) => (done = resolve)));
    await vi.advanceTimersByTimeAsync(NOTES_SAVE_DELAY_MS);
    expect(disk.writes).toEqual([["Inbox/other", "x"]]);
    done(NEW);
    await saving;
  });
});

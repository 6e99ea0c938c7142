import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NOTES_CHANGED_ELSEWHERE } from "../bindings/commands";
import { FolderMoves } from "./folderMoves";
import { NOTES_SAVE_DELAY_MS, NotesAutosave, type NotesView } from "./notesAutosave";

/**
 * A folder → notes store standing in for the vault's notes files as the native side keeps them: a
 * save over notes that changed since they were read is refused, a folder that is gone takes nothing,
 * and every save is told to the listening editors.
 */
function notesFiles(initial: Record<string, string> = {}) {
  const files = new Map(Object.entries(initial));
  const writes: Array<[string, string]> = [];
  const gone = new Set<string>();
  const listeners = new Set<(folder: string) => void>();
  const lost: Array<[string, string]> = [];
  let failWrites: string | null = null;
  let failReads: string | null = null;
  const tell = (folder: string) => listeners.forEach((listener) => listener(folder));
  return {
    files,
    writes,
    gone,
    lost,
    failWritesWith: (text: string | null) => (failWrites = text),
    failReadsWith: (text: string | null) => (failReads = text),
    /** Another window saves `text` as the notes of `folder`. */
    saveElsewhere: (folder: string, text: string) => {
      files.set(folder, text);
      tell(folder);
    },
    io: {
      read: (folder: string) => (failReads ? Promise.reject(failReads) : Promise.resolve(files.get(folder) ?? "")),
      save: (folder: string, text: string, readText: string | null) => {
        writes.push([folder, text]);
        if (failWrites) return Promise.reject(failWrites);
        if (gone.has(folder)) return Promise.reject(`No recording at ${folder}`);
        if (readText !== null && readText !== (files.get(folder) ?? "")) return Promise.reject(NOTES_CHANGED_ELSEWHERE);
        files.set(folder, text);
        tell(folder);
        return Promise.resolve(folder);
      },
      listenSaved: (listener: (folder: string) => void) => {
        listeners.add(listener);
        return () => void listeners.delete(listener);
      },
      lost: (folder: string, failure: string) => void lost.push([folder, failure]),
    },
  };
}

function editor(initial: Record<string, string> = {}, moves = new FolderMoves()) {
  const disk = notesFiles(initial);
  const views: NotesView[] = [];
  const notes = new NotesAutosave(disk.io, (view) => views.push(view), moves);
  return { disk, views, notes, moves };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("notes autosave", () => {
  it("shows the folder's notes and saves once, 500 ms after the last key", async () => {
    const { disk, notes } = editor({ "Inbox/a": "# old" });
    notes.show("Inbox/a");
    await vi.runAllTimersAsync();
    expect(notes.view).toEqual({ text: "# old", saving: false, error: null, theirs: null });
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
    expect(notes.view).toEqual({ text: "", saving: false, error: "Vault not initialized", theirs: null });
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
    const { disk, notes, moves } = editor({ [OLD]: "" });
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
    const { disk, notes, moves } = editor();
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

describe("notes of one folder in two windows", () => {
  const FOLDER = "Inbox/bench";

  it("shows notes another window saved while this one has no unsaved text", async () => {
    const { disk, notes } = editor({ [FOLDER]: "first" });
    notes.show(FOLDER);
    await vi.runAllTimersAsync();
    disk.saveElsewhere(FOLDER, "first, and more from the other window");
    await vi.runAllTimersAsync();
    expect(notes.view.text).toBe("first, and more from the other window");
    // Its own next edit goes over what it now shows.
    notes.edit("first, and more from the other window, and from this one");
    await vi.runAllTimersAsync();
    expect(disk.files.get(FOLDER)).toBe("first, and more from the other window, and from this one");
  });

  /** Both windows read "base"; the other saves while this one has typed "mine". */
  async function bothTyped() {
    const r = editor({ [FOLDER]: "base" });
    r.notes.show(FOLDER);
    await vi.runAllTimersAsync();
    r.notes.edit("mine");
    r.disk.saveElsewhere(FOLDER, "theirs");
    await vi.runAllTimersAsync();
    return r;
  }

  it("keeps its own text when the other window saved first, and shows the other text beside it", async () => {
    const { disk, notes } = await bothTyped();
    expect(disk.files.get(FOLDER)).toBe("theirs");
    expect(notes.view).toEqual({ text: "mine", saving: false, error: NOTES_CHANGED_ELSEWHERE, theirs: "theirs" });
    // Further typing is kept, and not saved over the other text behind the user's back.
    notes.edit("mine, longer");
    await vi.runAllTimersAsync();
    expect(disk.files.get(FOLDER)).toBe("theirs");
    expect(notes.view.text).toBe("mine, longer");
  });

  it.each<[string, (notes: NotesAutosave) => void, string, string]>([
    ["keeping this window's text saves it over the other's", (notes) => notes.keepMine(), "mine", "mine"],
    ["taking the other window's text drops this one's", (notes) => notes.takeTheirs(), "theirs", "theirs"],
  ])("%s", async (_name, choose, shown, stored) => {
    const { disk, notes } = await bothTyped();
    choose(notes);
    await vi.runAllTimersAsync();
    expect(notes.view).toEqual({ text: shown, saving: false, error: null, theirs: null });
    expect(disk.files.get(FOLDER)).toBe(stored);
  });

  it("shows a third save made elsewhere while the choice waits", async () => {
    const { disk, notes } = await bothTyped();
    disk.saveElsewhere(FOLDER, "theirs, again");
    await vi.runAllTimersAsync();
    expect(notes.view.theirs).toBe("theirs, again");
    notes.keepMine();
    await vi.runAllTimersAsync();
    expect(disk.files.get(FOLDER)).toBe("mine");
  });

  it("reports a refused save of an editor that closed", async () => {
    const { disk, notes } = editor({ [FOLDER]: "base" });
    notes.show(FOLDER);
    await vi.runAllTimersAsync();
    notes.edit("typed, then closed");
    disk.saveElsewhere(FOLDER, "theirs");
    notes.close();
    await vi.runAllTimersAsync();
    expect(disk.files.get(FOLDER)).toBe("theirs");
    expect(disk.lost).toEqual([[FOLDER, NOTES_CHANGED_ELSEWHERE]]);
  });
});

describe("notes of a folder renamed or moved in another window", () => {
  const OLD = "Inbox/reopen-1";
  const NEW = "Inbox/renamed";

  /** Renames the folder on disk, as `rename_item` does; the window hears of it when `heard` runs. */
  function renamed(disk: ReturnType<typeof notesFiles>, moves: FolderMoves) {
    disk.files.set(NEW, disk.files.get(OLD) ?? "");
    disk.files.delete(OLD);
    disk.gone.add(OLD);
    return { heard: () => moves.tell(OLD, NEW) };
  }

  it.each<[string, boolean]>([
    ["heard before the save: the save goes where the folder went", true],
    ["heard after the save was refused: the text is saved again where the folder went", false],
  ])("%s", async (_name, heardFirst) => {
    const { disk, notes, moves } = editor({ [OLD]: "old notes" });
    notes.show(OLD);
    await vi.runAllTimersAsync();
    notes.edit("old notes, typed on");
    const rename = renamed(disk, moves);
    if (heardFirst) rename.heard();
    await vi.runAllTimersAsync();
    if (!heardFirst) {
      expect(notes.view.error).toBe(`No recording at ${OLD}`);
      expect(notes.view.text).toBe("old notes, typed on");
      rename.heard();
      await vi.runAllTimersAsync();
    }
    expect(Object.fromEntries(disk.files)).toEqual({ [NEW]: "old notes, typed on" });
    expect(notes.view).toEqual({ text: "old notes, typed on", saving: false, error: null, theirs: null });
    // The editor now shows the new folder: showing it changes nothing.
    notes.show(NEW);
    expect(notes.view.text).toBe("old notes, typed on");
  });
});

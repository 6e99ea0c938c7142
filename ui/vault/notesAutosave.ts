// The notes editor's state and its save timer: an edit is saved 500 ms after the last key. The
// component calls `show` whenever its folder changes and `close` when it goes away; both write a
// pending edit to the folder it was typed for at once, so leaving a session never drops typing. While
// that folder moves (a recording saved to the vault), the edit waits and then goes where it went; when
// it moved under a save (renamed or moved in another window), the text is saved again where it went.
//
// Each save names the notes it was typed over (the text last read or saved there): when another window
// saved the notes meanwhile, the save is refused, the typed text stays in the editor and the other
// text is shown beside it until the user keeps one of them. Notes another window saved are shown here
// as soon as this window has no unsaved text of its own.
import { NOTES_CHANGED_ELSEWHERE } from "../bindings/commands";
import { errorText } from "../common/errorText";
import { movedPath } from "../common/paths";
import { folderMoves, type FolderMoves } from "./folderMoves";

export const NOTES_SAVE_DELAY_MS = 500;

export interface NotesIo {
  read: (folder: string) => Promise<string>;
  /** Saves `text` over `readText`, the notes as last read there (null: over whatever is there). */
  save: (folder: string, text: string, readText: string | null) => Promise<unknown>;
  /** Tells `listener` of each folder whose notes any window saved; answers the function that stops it. */
  listenSaved?: (listener: (folder: string) => void) => () => void;
  /** A save that failed after its editor went on to other notes (or closed): the text is not saved. */
  lost?: (folder: string, failure: string) => void;
}

export interface NotesView {
  text: string;
  saving: boolean;
  error: string | null;
  /** The notes another window saved over the ones this window's text was typed on, until one is kept. */
  theirs: string | null;
}

interface Save {
  folder: string;
  text: string;
  /** The showing of the folder the text was typed in (see `NotesAutosave.showing`). */
  showing: number;
  /** The folder moved while the save was under way. */
  moved: boolean;
}

interface PendingSave extends Save {
  timer: ReturnType<typeof setTimeout>;
}

const NO_LISTENING = () => () => undefined;

export class NotesAutosave {
  private folder: string | null = null;
  /** The notes of `folder` as this window last read or saved them; null while not known. */
  private readText: string | null = null;
  private state: NotesView = { text: "", saving: false, error: null, theirs: null };
  private pending: PendingSave | null = null;
  private readonly running = new Set<Save>();
  /** Another window saved the notes while a save of this one ran: read them once it ends. */
  private recheck = false;
  /** Counts the times a folder was shown: a save typed in an earlier showing no longer changes this one. */
  private showing = 0;
  /** Counts the saves of this showing: a read answered after one is out of date. */
  private savesHere = 0;
  /** The pending edit waits for its folder's move to end. */
  private held = false;
  private closed = false;
  private readonly stopMoves: () => void;
  private readonly stopSaved: () => void;

  constructor(
    private readonly io: NotesIo,
    private readonly onView: (view: NotesView) => void,
    private readonly moves: FolderMoves = folderMoves,
  ) {
    this.stopMoves = moves.listen((from, to) => this.moved(from, to));
    this.stopSaved = (io.listenSaved ?? NO_LISTENING)((folder) => this.savedElsewhere(folder));
  }

  get view(): NotesView {
    return this.state;
  }

  /** Shows `folder`'s notes; the same folder again changes nothing. */
  show(folder: string): void {
    if (this.closed || folder === this.folder) return;
    this.flush();
    this.folder = folder;
    this.readText = null;
    this.recheck = false;
    this.showing += 1;
    this.update({ text: "", error: null, theirs: null });
    this.read(folder, (text) => {
      // Typed before the notes came: the typing stays, and is saved over them.
      const typed = this.hasOwnText();
      this.readText = text;
      if (!typed) this.update({ text });
    });
  }

  /** One edit: the whole new text (absent counts as empty). Not saved while another text waits for a choice. */
  edit(text: string | undefined): void {
    if (this.closed || this.folder === null) return;
    const value = text ?? "";
    if (this.pending) clearTimeout(this.pending.timer);
    this.pending = null;
    if (this.state.theirs !== null) {
      this.update({ text: value });
      return;
    }
    this.update({ text: value, error: null });
    this.schedule(NOTES_SAVE_DELAY_MS);
  }

  /** Keeps this window's text: it is saved over the other window's. */
  keepMine(): void {
    if (this.closed || this.state.theirs === null) return;
    this.readText = this.state.theirs;
    this.update({ theirs: null, error: null });
    this.schedule(0);
  }

  /** Takes the other window's text in place of this window's unsaved one. */
  takeTheirs(): void {
    const theirs = this.state.theirs;
    if (this.closed || theirs === null) return;
    this.readText = theirs;
    this.update({ text: theirs, theirs: null, error: null });
  }

  /** The editor is gone: a pending edit is saved now, and nothing is shown any more. */
  close(): void {
    this.flush();
    this.closed = true;
    this.stopSaved();
    this.stopWhenIdle();
  }

  /** True while the shown text is not the notes as last read or saved: typed here and not saved yet. */
  private hasOwnText(): boolean {
    if (this.pending !== null || this.savingHere() || this.state.theirs !== null) return true;
    return this.state.text !== (this.readText ?? "");
  }

  /** True while a save of this showing runs. */
  private savingHere(): boolean {
    for (const save of this.running) if (this.isHere(save)) return true;
    return false;
  }

  /** True for a save of the text this editor shows now. */
  private isHere(save: Save): boolean {
    return !this.closed && save.showing === this.showing && save.folder === this.folder;
  }

  private schedule(delay: number): void {
    if (this.folder === null) return;
    if (this.pending) clearTimeout(this.pending.timer);
    const save = { folder: this.folder, text: this.state.text, showing: this.showing, moved: false };
    this.pending = { ...save, timer: setTimeout(() => this.flush(), delay) };
  }

  /** Reads `folder`'s notes and hands them to `shown` while the editor still shows them as it did and saved nothing since. */
  private read(folder: string, shown: (text: string) => void): void {
    const showing = this.showing;
    const saves = this.savesHere;
    const current = () => !this.closed && this.folder === folder && this.showing === showing;
    Promise.resolve()
      .then(() => this.io.read(folder))
      .then(
        (text) => {
          if (current() && this.savesHere === saves) shown(text);
        },
        (failure: unknown) => {
          if (current()) this.update({ error: errorText(failure) });
        },
      );
  }

  /** Another window (or this one) saved `folder`'s notes. */
  private savedElsewhere(folder: string): void {
    if (this.closed || folder !== this.folder) return;
    if (this.savingHere()) {
      this.recheck = true;
      return;
    }
    if (this.state.theirs !== null) {
      this.read(folder, (theirs) => this.state.theirs !== null && this.update({ theirs }));
    } else if (!this.hasOwnText()) {
      this.read(folder, (text) => {
        if (this.hasOwnText()) return;
        this.readText = text;
        this.update({ text });
      });
    }
  }

  /** The folder `from` is now at `to`: the shown folder and the saves of it follow it. */
  private moved(from: string, to: string): void {
    const follow = (path: string) => movedPath(path, from, to) ?? path;
    const shownMoved = this.folder !== null && follow(this.folder) !== this.folder;
    if (this.folder !== null) this.folder = follow(this.folder);
    for (const save of this.running) {
      const went = follow(save.folder);
      save.moved ||= went !== save.folder;
      save.folder = went;
    }
    const pending = this.pending;
    if (pending) {
      pending.folder = follow(pending.folder);
      if (this.held) this.flush();
    } else if (shownMoved && !this.closed && !this.savingHere() && this.state.theirs === null && this.hasOwnText()) {
      // A save refused because the folder had gone: the text goes where the folder went.
      this.schedule(0);
    }
    this.stopWhenIdle();
  }

  private flush(): void {
    const pending = this.pending;
    if (!pending) return;
    clearTimeout(pending.timer);
    this.held = this.moves.isMoving(pending.folder);
    if (this.held) return;
    this.pending = null;
    const save: Save = { folder: pending.folder, text: pending.text, showing: pending.showing, moved: false };
    const readText = this.isHere(save) ? this.readText : null;
    this.running.add(save);
    this.update({ saving: true });
    Promise.resolve()
      .then(() => this.io.save(save.folder, save.text, readText))
      .then(
        () => this.saved(save),
        (failure: unknown) => this.refused(save, errorText(failure)),
      )
      .finally(() => this.ended(save));
  }

  private saved(save: Save): void {
    if (!this.isHere(save)) return;
    this.readText = save.text;
    this.savesHere += 1;
    if (this.state.error !== null && this.state.theirs === null) this.update({ error: null });
  }

  private refused(save: Save, failure: string): void {
    if (!this.isHere(save)) {
      this.io.lost?.(save.folder, failure);
      return;
    }
    this.update({ error: failure });
    if (failure === NOTES_CHANGED_ELSEWHERE) {
      this.read(save.folder, (theirs) => this.update({ theirs }));
    } else if (save.moved && this.pending === null) {
      // It was sent to the old place just before the folder moved: saved again where it went.
      this.schedule(0);
    }
  }

  private ended(save: Save): void {
    this.running.delete(save);
    if (this.running.size === 0) this.update({ saving: false });
    if (this.recheck && this.folder !== null && !this.savingHere()) {
      this.recheck = false;
      this.savedElsewhere(this.folder);
    }
    this.stopWhenIdle();
  }

  /** A closed editor listens for moves only while an edit of it still waits to be saved. */
  private stopWhenIdle(): void {
    if (this.closed && !this.pending && this.running.size === 0) this.stopMoves();
  }

  private update(change: Partial<NotesView>): void {
    this.state = { ...this.state, ...change };
    if (!this.closed) this.onView(this.state);
  }
}

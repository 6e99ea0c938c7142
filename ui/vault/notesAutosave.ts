// The notes editor's state and its save timer: an edit is saved 500 ms after the last key. The
// component calls `show` whenever its folder changes and `close` when it goes away; both write a
// pending edit to the folder it was typed for at once, so leaving a session never drops typing. While
// that folder moves (a recording saved to the vault), the edit waits and then goes where it went.
import { errorText } from "../common/errorText";
import { folderMoves, movedPath, type FolderMoves } from "./folderMoves";

export const NOTES_SAVE_DELAY_MS = 500;

export interface NotesIo {
  read: (folder: string) => Promise<string>;
  write: (folder: string, text: string) => Promise<unknown>;
}

export interface NotesView {
  text: string;
  saving: boolean;
  error: string | null;
}

interface PendingSave {
  folder: string;
  text: string;
  timer: ReturnType<typeof setTimeout>;
}

export class NotesAutosave {
  private folder: string | null = null;
  private state: NotesView = { text: "", saving: false, error: null };
  private pending: PendingSave | null = null;
  /** The pending edit waits for its folder's move to end. */
  private held = false;
  private closed = false;
  private readonly stopListening: () => void;

  constructor(
    private readonly io: NotesIo,
    private readonly onView: (view: NotesView) => void,
    private readonly moves: FolderMoves = folderMoves,
  ) {
    this.stopListening = moves.listen((from, to) => this.moved(from, to));
  }

  get view(): NotesView {
    return this.state;
  }

  /** Shows `folder`'s notes; the same folder again changes nothing. */
  show(folder: string): void {
    if (this.closed || folder === this.folder) return;
    this.flush();
    this.folder = folder;
    this.update({ text: "", error: null });
    Promise.resolve()
      .then(() => this.io.read(folder))
      .then(
      (text) => {
        if (this.folder === folder && !this.closed) this.update({ text });
      },
      (failure: unknown) => {
        if (this.folder === folder && !this.closed) this.update({ error: errorText(failure) });
      },
    );
  }

  /** One edit: the whole new text (absent counts as empty). */
  edit(text: string | undefined): void {
    if (this.closed || this.folder === null) return;
    const value = text ?? "";
    this.update({ text: value, error: null });
    if (this.pending) clearTimeout(this.pending.timer);
    const folder = this.folder;
    this.pending = { folder, text: value, timer: setTimeout(() => this.flush(), NOTES_SAVE_DELAY_MS) };
  }

  /** The editor is gone: a pending edit is saved now, and nothing is shown any more. */
  close(): void {
    this.flush();
    this.closed = true;
    if (!this.pending) this.stopListening();
  }

  /** The folder `from` is now at `to`: the shown folder and a pending edit follow it. */
  private moved(from: string, to: string): void {
    if (this.folder !== null) this.folder = movedPath(this.folder, from, to) ?? this.folder;
    const save = this.pending;
    if (save) {
      save.folder = movedPath(save.folder, from, to) ?? save.folder;
      if (this.held) this.flush();
    }
    if (this.closed && !this.pending) this.stopListening();
  }

  private flush(): void {
    const save = this.pending;
    if (!save) return;
    clearTimeout(save.timer);
    this.held = this.moves.isMoving(save.folder);
    if (this.held) return;
    this.pending = null;
    this.update({ saving: true });
    Promise.resolve()
      .then(() => this.io.write(save.folder, save.text))
      .catch((failure: unknown) => this.update({ error: errorText(failure) }))
      .finally(() => this.update({ saving: false }));
  }

  private update(change: Partial<NotesView>): void {
    this.state = { ...this.state, ...change };
    if (!this.closed) this.onView(this.state);
  }
}

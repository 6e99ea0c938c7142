// The notes editor's state and its save timer: an edit is saved 500 ms after the last key. The
// component calls `show` whenever its folder changes and `close` when it goes away; both write a
// pending edit to the folder it was typed for at once, so leaving a session never drops typing.
import { errorText } from "../common/errorText";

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
  private closed = false;

  constructor(
    private readonly io: NotesIo,
    private readonly onView: (view: NotesView) => void,
  ) {}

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
  }

  private flush(): void {
    const save = this.pending;
    if (!save) return;
    clearTimeout(save.timer);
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

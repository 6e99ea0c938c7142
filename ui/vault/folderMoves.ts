// Session folders that move while the window writes into them (a recording saved to the vault, a
// folder renamed or moved in any window): writers of a folder's files hold their writes while this
// window moves it and then write to where it went, so nothing is written to the old path, where it
// would make a stray folder or be removed with it. Moves made elsewhere are told as they are heard.
import { movedPath } from "../common/paths";

/** A folder at `from` is now at `to` (the same path when its move failed). */
export type FolderMoveListener = (from: string, to: string) => void;

export class FolderMoves {
  private readonly moving = new Map<string, number>();
  private readonly listeners = new Set<FolderMoveListener>();

  /** True while `path` or a folder that holds it is being moved. */
  isMoving(path: string): boolean {
    for (const from of this.moving.keys()) if (movedPath(path, from, from) !== null) return true;
    return false;
  }

  /** Tells `listener` of every finished move; answers the function that stops telling it. */
  listen(listener: FolderMoveListener): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  /**
   * Runs `move`, which moves the folder `from` and answers its new path. Writers hold their writes to
   * it meanwhile and hear where it went; a failed move tells them it stayed, then rejects as `move` did.
   */
  async run(from: string, move: () => Promise<string>): Promise<string> {
    this.moving.set(from, (this.moving.get(from) ?? 0) + 1);
    let to = from;
    try {
      to = await move();
      return to;
    } finally {
      const left = (this.moving.get(from) ?? 1) - 1;
      if (left === 0) this.moving.delete(from);
      else this.moving.set(from, left);
      this.tell(from, to);
    }
  }

  /** The folder `from` is now at `to`, moved by this window or another. */
  tell(from: string, to: string): void {
    for (const listener of [...this.listeners]) listener(from, to);
  }
}

/** The window's one record of moving folders. */
export const folderMoves = new FolderMoves();

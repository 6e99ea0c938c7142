// The one-line field that names a new folder; Enter or leaving it commits, Escape drops it.
import { useRef } from "react";
import { newFolderPlaceholder } from "./vaultTree";

export function NewFolderField({ parentId, onDone }: { parentId: string | null; onDone: (text: string | null) => void }) {
  const done = useRef(false);
  const finish = (text: string | null) => {
    if (done.current) return;
    done.current = true;
    onDone(text);
  };
  return (
    <input
      className="vx-vault-new-folder"
      autoFocus
      placeholder={newFolderPlaceholder(parentId)}
      onBlur={(e) => finish(e.currentTarget.value)}
      onKeyDown={(e) => {
        if (e.key === "Enter") finish(e.currentTarget.value);
        else if (e.key === "Escape") finish(null);
      }}
    />
  );
}

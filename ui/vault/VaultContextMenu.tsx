// The vault tree's context menu at the pointer, with its delete confirmation. Any click elsewhere
// in the window closes it.
import { useEffect, useRef, useState } from "react";
import type { VaultNode } from "../bindings/records";
import type { MenuEntry } from "./vaultTree";
import { isUnsavedRecording, menuEntries } from "./vaultTree";

export interface VaultMenuState {
  node: VaultNode;
  x: number;
  y: number;
}

export interface VaultContextMenuProps {
  menu: VaultMenuState;
  activeFolders: ReadonlySet<string>;
  activePortName: string | null;
  onClose: () => void;
  onChoose: (entry: Exclude<MenuEntry, "delete">, node: VaultNode) => void;
  onDelete: (node: VaultNode) => void;
}

function entryLabel(entry: Exclude<MenuEntry, "delete">, port: string | null): string {
  switch (entry) {
    case "rename":
      return "Rename";
    case "reveal":
      return "Reveal in Finder";
    case "export":
      return "Export Log…";
    case "newFolder":
      return "New folder inside";
    case "logHere":
      return `Log here (${port ?? ""})`;
    case "saveToVault":
      return "Save to Vault…";
  }
}

export function VaultContextMenu(props: VaultContextMenuProps) {
  const { menu, activeFolders, activePortName, onClose } = props;
  const [confirming, setConfirming] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const onDown = (e: MouseEvent) => {
      if (!ref.current?.contains(e.target as Node)) onClose();
    };
    window.addEventListener("mousedown", onDown);
    return () => window.removeEventListener("mousedown", onDown);
  }, [onClose]);
  const renameLocked = isUnsavedRecording(menu.node.id, activeFolders);
  return (
    <div
      ref={ref}
      className="vx-vault-menu"
      role="menu"
      style={{ left: menu.x, top: menu.y }}
      onContextMenu={(e) => e.preventDefault()}
    >
      {menuEntries(menu.node, activeFolders, activePortName).map((entry) =>
        entry === "delete" ? (
          <div key={entry}>
            <div className="vx-vault-menu-sep" />
            {confirming ? (
              <div className="vx-vault-confirm">
                <div>Delete permanently?</div>
                <button type="button" className="vx-btn vx-btn-danger-text" onClick={() => props.onDelete(menu.node)}>
                  Delete
                </button>
                <button type="button" className="vx-btn" onClick={onClose}>
                  Cancel
                </button>
              </div>
            ) : (
              <button type="button" role="menuitem" className="vx-vault-menu-item vx-danger" onClick={() => setConfirming(true)}>
                Delete…
              </button>
            )}
          </div>
        ) : (
          <button
            key={entry}
            type="button"
            role="menuitem"
            className="vx-vault-menu-item"
            aria-disabled={entry === "rename" && renameLocked}
            title={entry === "rename" && renameLocked ? "Cannot rename while recording" : undefined}
            onClick={() => {
              if (!(entry === "rename" && renameLocked)) props.onChoose(entry, menu.node);
            }}
          >
            {entryLabel(entry, activePortName)}
          </button>
        ),
      )}
    </div>
  );
}

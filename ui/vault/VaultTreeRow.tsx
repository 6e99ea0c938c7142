// One row of the vault tree: icon, name (or the rename field) and the marks of a recording.
import { createContext, use } from "react";
import type { NodeRendererProps } from "react-arborist";
import type { VaultNode } from "../bindings/records";
import { pulsingDot } from "../common/pulse";
import { isRecording, isUnsavedRecording, nodeKind } from "./vaultTree";
import { LockIcon } from "./LockIcon";

export interface VaultRowContextValue {
  activeFolders: ReadonlySet<string>;
  onActivate: (node: VaultNode) => void;
  onMenu: (node: VaultNode, x: number, y: number) => void;
}

export const VaultRowContext = createContext<VaultRowContextValue>({
  activeFolders: new Set(),
  onActivate: () => undefined,
  onMenu: () => undefined,
});

function rowIcon(node: VaultNode, isOpen: boolean, recording: boolean, unsaved: boolean): [string, string] {
  switch (nodeKind(node)) {
    case "session":
      return [recording ? "▶" : "○", unsaved ? "amber" : recording ? "green" : "dim"];
    case "autoLog":
      return ["⏺", "amber"];
    default:
      return [isOpen ? "▾" : "▸", "grey"];
  }
}

function RenameField({ name, submit, reset }: { name: string; submit: (v: string) => void; reset: () => void }) {
  return (
    <input
      className="vx-vault-rename"
      autoFocus
      defaultValue={name}
      onClick={(e) => e.stopPropagation()}
      onMouseDown={(e) => e.stopPropagation()}
      onBlur={(e) => submit(e.currentTarget.value)}
      onKeyDown={(e) => {
        e.stopPropagation();
        if (e.key === "Enter") submit(e.currentTarget.value);
        else if (e.key === "Escape") reset();
      }}
    />
  );
}

export function VaultTreeRow({ node, style, dragHandle }: NodeRendererProps<VaultNode>) {
  const { activeFolders, onActivate, onMenu } = use(VaultRowContext);
  const data = node.data;
  const kind = nodeKind(data);
  const recording = isRecording(data.id, activeFolders);
  const unsaved = isUnsavedRecording(data.id, activeFolders);
  const [icon, tone] = rowIcon(data, node.isOpen, recording, unsaved);
  return (
    <div
      ref={dragHandle}
      style={style}
      className={node.isSelected ? "vx-vault-row vx-vault-row-selected" : "vx-vault-row"}
      data-kind={kind}
      data-node-id={data.id}
      onClick={() => {
        if (kind === "session") onActivate(data);
        else node.toggle();
      }}
      onContextMenu={(e) => {
        e.preventDefault();
        e.stopPropagation();
        onMenu(data, e.clientX, e.clientY);
      }}
    >
      <span className={`vx-vault-icon vx-vault-${tone}`}>{icon}</span>
      {node.isEditing ? (
        <RenameField name={data.name} submit={(v) => node.submit(v)} reset={() => node.reset()} />
      ) : (
        <span className={`vx-vault-name vx-vault-name-${kind}`}>{data.name}</span>
      )}
      {unsaved && (
        <>
          <span ref={pulsingDot} className="vx-vault-mark vx-vault-amber-dot vx-pulse" title="Auto-logging (unsaved)" />
          <span className="vx-vault-lock" role="img" aria-label="🔒" title="Cannot move while recording">
            <LockIcon />
          </span>
        </>
      )}
      {recording && !unsaved && <span ref={pulsingDot} className="vx-vault-mark vx-vault-green-dot vx-pulse" title="Logging active" />}
    </div>
  );
}

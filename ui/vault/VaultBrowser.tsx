// The vault panel of the side bar: header, vault path, automatic-recording switch, new-folder field
// and the tree, with its context menu and the dialogs it opens.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { Tree } from "react-arborist";
import type { DeleteHandler, MoveHandler, NodeApi, RenameHandler, TreeApi } from "react-arborist";
import type { VaultNode } from "../bindings/records";
import { activeFolderPaths, portRecordingInto } from "../session/store/loggingFolders";
import type { FolderMap } from "../session/store/loggingFolders";
import { ExportDialog } from "./ExportDialog";
import { NameDialog } from "./NameDialog";
import { NewFolderField } from "./NewFolderField";
import { VaultContextMenu } from "./VaultContextMenu";
import type { VaultMenuState } from "./VaultContextMenu";
import { VaultRowContext, VaultTreeRow } from "./VaultTreeRow";
import * as actions from "./vaultBrowserActions";
import { watchVaultChanges } from "./vaultRefresh";
import { useVaultStore } from "./vaultStore";
import { canDropInto, displayVaultPath } from "./vaultTree";
import type { MenuEntry } from "./vaultTree";
import { lastPathPart } from "../common/paths";
import { useExportChoices } from "./exportChoices";
import "./vault.css";

export interface VaultBrowserProps {
  sessionFoldersByPort: FolderMap;
  activePortName: string | null;
  activePortBaud: number;
  onSessionActivate: (node: VaultNode) => void;
  onStartLogging: (port: string, folder: string) => void;
  onError: (text: string) => void;
  onDeleted: (path: string) => void;
  onAutoLogSaved: (oldPath: string, newPath: string) => void;
  autoLogEnabled?: boolean;
  onAutoLogToggle: () => void;
}

type Dialog =
  | { kind: "name"; path: string; port: string }
  | { kind: "save"; path: string; port: string }
  | { kind: "export"; id: string; name: string };

function useMeasuredHeight(fallback: number) {
  const ref = useRef<HTMLDivElement>(null);
  const [height, setHeight] = useState(fallback);
  useEffect(() => {
    const element = ref.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(() => setHeight(element.clientHeight || fallback));
    observer.observe(element);
    return () => observer.disconnect();
  }, [fallback]);
  return [ref, height] as const;
}

function AutoLogSwitch({ enabled, toggle }: { enabled: boolean; toggle: () => void }) {
  return (
    <div className="vx-vault-autolog">
      <span>Auto-log new sessions</span>
      <button
        type="button"
        role="switch"
        aria-checked={enabled}
        className={enabled ? "vx-vault-switch vx-vault-switch-on" : "vx-vault-switch"}
        title={enabled ? "Auto-log on — click to disable" : "Auto-log off — click to enable"}
        onClick={toggle}
      >
        <span className="vx-vault-knob" />
        {enabled ? "on" : "off"}
      </button>
    </div>
  );
}

// The tree view rebuilds its model of every node whenever one of its props changes identity, so its
// handlers are made once (or only when what they use changes), not on each render of the panel.
const refuseDrop = ({ parentNode }: { parentNode: NodeApi<VaultNode> }) =>
  !canDropInto(parentNode.isRoot ? null : parentNode.data);

function EmptyTree() {
  return (
    <div className="vx-vault-empty">
      <div className="vx-vault-empty-icon">◎</div>
      <div>No sessions yet.</div>
      <div>Connect a device and right-click a folder to start logging.</div>
    </div>
  );
}

export function VaultBrowser(props: VaultBrowserProps) {
  const { sessionFoldersByPort, activePortName, onError } = props;
  const vaultPath = useVaultStore((s) => s.vaultPath);
  const tree = useVaultStore((s) => s.vaultTree);
  const activeFolders = useMemo(() => activeFolderPaths(sessionFoldersByPort), [sessionFoldersByPort]);
  const [menu, setMenu] = useState<VaultMenuState | null>(null);
  const [newFolderParent, setNewFolderParent] = useState<string | null | undefined>(undefined);
  const [dialog, setDialog] = useState<Dialog | null>(null);
  const exportChoices = useExportChoices();
  const [areaRef, height] = useMeasuredHeight(400);
  const treeRef = useRef<TreeApi<VaultNode>>(null);

  useEffect(() => watchVaultChanges(), []);
  const closeMenu = useCallback(() => setMenu(null), []);
  const moveFromTree = useCallback<MoveHandler<VaultNode>>(
    ({ dragIds, parentNode }) =>
      actions.moveNodes(dragIds, parentNode && !parentNode.isRoot ? { id: parentNode.id } : null, activeFolders, onError),
    [activeFolders, onError],
  );
  const renameFromTree = useCallback<RenameHandler<VaultNode>>(
    ({ id, name }) => actions.renameNode(id, name, onError),
    [onError],
  );
  const deleteFromTree = useCallback<DeleteHandler<VaultNode>>(
    ({ ids }) => actions.deleteNodes(ids, onError),
    [onError],
  );

  const rowContext = useMemo(
    () => ({
      activeFolders,
      onActivate: props.onSessionActivate,
      onMenu: (node: VaultNode, x: number, y: number) => setMenu({ node, x, y }),
    }),
    [activeFolders, props.onSessionActivate],
  );

  const choose = (entry: Exclude<MenuEntry, "delete">, node: VaultNode) => {
    switch (entry) {
      case "rename":
        closeMenu();
        void treeRef.current?.get(node.id)?.edit();
        return;
      case "reveal":
        closeMenu();
        void actions.revealNode(node.id, onError);
        return;
      case "export":
        closeMenu();
        setDialog({ kind: "export", id: node.id, name: node.name });
        return;
      case "newFolder":
        setNewFolderParent(node.id);
        closeMenu();
        return;
      case "logHere": {
        if (activePortName === null) return;
        closeMenu();
        void actions.createLogHereFolder(node.id, activePortName, props.activePortBaud, onError).then((path) => {
          if (path !== null) setDialog({ kind: "name", path, port: activePortName });
        });
        return;
      }
      case "saveToVault": {
        const port = portRecordingInto(sessionFoldersByPort, node.id);
        if (port === null) {
          onError("No active session found for this log.");
          return;
        }
        closeMenu();
        setDialog({ kind: "save", path: node.id, port });
        return;
      }
    }
  };

  const nameCommit = (path: string, port: string) => (value: string) => {
    setDialog(null);
    void actions.commitSessionName(value, path, port, props.onStartLogging);
  };
  const saveCommit = (path: string, port: string) => (value: string) => {
    setDialog(null);
    void actions.saveRecordingFromBrowser(port, path, value, onError, props.onAutoLogSaved);
  };
  const cancel = () => setDialog(null);

  return (
    <div className="vx-vault" data-testid="vault-browser">
      <div className="vx-vault-header">
        <span className="vx-section-heading">Vault</span>
        <button
          type="button"
          className="vx-vault-add"
          title="Create new top-level folder"
          onClick={() => setNewFolderParent(null)}
        >
          + Folder
        </button>
      </div>
      {vaultPath !== "" && (
        <div className="vx-vault-path" title={vaultPath}>
          {displayVaultPath(vaultPath)}
        </div>
      )}
      <AutoLogSwitch enabled={props.autoLogEnabled ?? true} toggle={props.onAutoLogToggle} />
      {newFolderParent !== undefined && (
        <NewFolderField
          parentId={newFolderParent}
          onDone={(text) => {
            setNewFolderParent(undefined);
            if (text !== null) void actions.createFolderIn(newFolderParent, text, onError);
          }}
        />
      )}
      {/* The tree view moves Tab on by itself, to the next control in the page's markup even when that
          one is hidden (the kept Macros panel), where the focus cannot go, so it stayed in the tree.
          The browser's own Tab order skips what is hidden. */}
      <div className="vx-vault-tree" ref={areaRef} onKeyDownCapture={(event) => event.key === "Tab" && event.stopPropagation()}>
        {/* The tree view stays mounted while the vault is empty, so the first tree read only
            fills it rather than building the view too. */}
        {tree.length === 0 && <EmptyTree />}
        <VaultRowContext value={rowContext}>
            <Tree<VaultNode>
              ref={treeRef}
              data={tree}
              idAccessor="id"
              childrenAccessor="children"
              rowHeight={26}
              indent={16}
              openByDefault
              width="100%"
              height={tree.length === 0 ? 0 : height}
              disableDrop={refuseDrop}
              onMove={moveFromTree}
              onRename={renameFromTree}
              onDelete={deleteFromTree}
            >
              {VaultTreeRow}
            </Tree>
        </VaultRowContext>
      </div>
      {menu && (
        <VaultContextMenu
          menu={menu}
          activeFolders={activeFolders}
          activePortName={activePortName}
          onClose={closeMenu}
          onChoose={choose}
          onDelete={(node) => {
            void actions.deleteConfirmed(node.id, props.onDeleted, onError).then(closeMenu);
          }}
        />
      )}
      {dialog?.kind === "name" && (
        <NameDialog
          title="Name this session"
          text="Give this session a name, or skip to use the date."
          placeholder="e.g. motor-test, boot-log, calibration…"
          initial=""
          onEnter={nameCommit(dialog.path, dialog.port)}
          onEscape={nameCommit(dialog.path, dialog.port)}
          onBackdrop={nameCommit(dialog.path, dialog.port)}
          buttons={[
            { label: "Skip", run: nameCommit(dialog.path, dialog.port) },
            { label: "Start Logging", tone: "primary", run: nameCommit(dialog.path, dialog.port) },
          ]}
        />
      )}
      {dialog?.kind === "save" && (
        <NameDialog
          title="Save to Vault"
          text="Give this session a name. It will be moved to your Inbox and recording will continue."
          placeholder="e.g. motor-test, boot-log…"
          initial={lastPathPart(dialog.path)}
          onEnter={saveCommit(dialog.path, dialog.port)}
          onEscape={cancel}
          onBackdrop={cancel}
          buttons={[
            { label: "Cancel", run: cancel },
            { label: "Save to Vault", tone: "primary", run: saveCommit(dialog.path, dialog.port) },
          ]}
        />
      )}
      {dialog?.kind === "export" && (
        <ExportDialog id={dialog.id} name={dialog.name} choices={exportChoices} onClose={cancel} />
      )}
    </div>
  );
}

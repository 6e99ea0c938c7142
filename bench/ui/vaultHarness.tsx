// Browser benchmark page for the vault browser: the tree of a large vault painted after
// `get_vault_tree`, and again after a "vault-changed" refresh. The native side is stood in for by an
// in-page message handler that answers `get_vault_tree` with a prepared tree. The native side
// serialises its answer on its own thread, so the stand-in turns the tree into message text before
// the clock starts; how long that takes on the page is reported beside the figures.

import { createRoot } from "react-dom/client";
import type { VaultNode } from "../../ui/bindings/records";
import { VaultBrowser } from "../../ui/vault/VaultBrowser";
import { refreshVaultTree } from "../../ui/vault/vaultRefresh";
import { useVaultStore } from "../../ui/vault/vaultStore";

/** The `value` of the answer to `get_vault_tree`, already as JSON text. */
let answerTreeJson = "[]";
let treeAskedAt = 0;

function replyJson(id: number, valueJson: string) {
  const message = `{"kind":"reply","id":${id},"ok":true,"value":${valueJson}}`;
  setTimeout(() => window.__velloxReceive?.(message), 0);
}

/** Prepares the next answer to `get_vault_tree`; answers how long the serialising took. */
function answerWith(tree: VaultNode[]): number {
  const start = performance.now();
  answerTreeJson = JSON.stringify(tree);
  return performance.now() - start;
}

window.webkit = {
  messageHandlers: {
    ipc: {
      postMessage(message: string) {
        const call = JSON.parse(message) as { id: number; cmd: string };
        if (call.cmd === "get_vault_tree") {
          treeAskedAt = performance.now();
          replyJson(call.id, answerTreeJson);
        } else replyJson(call.id, "null");
      },
    },
  },
};

function sessionNode(folder: string, name: string, n: number): VaultNode {
  const id = `${folder}/${name}`;
  return { id, name, nodeType: "session", children: [], sessionId: id, portName: "/dev/ttyUSB0", startedAt: 1_767_000_000_000 + n };
}

function makeTree(folders: number, sessionsPerFolder: number, extra = 0): VaultNode[] {
  const tree: VaultNode[] = [];
  for (let f = 0; f < folders; f++) {
    const id = `Folder ${String(f).padStart(3, "0")}`;
    const children: VaultNode[] = [];
    // New sessions come first, where the refreshed tree shows them without scrolling.
    if (f === 0) for (let n = 0; n < extra; n++) children.push(sessionNode(id, `0000 new ${n}`, n));
    for (let s = 0; s < sessionsPerFolder; s++) {
      const name = `2026-01-${String((s % 28) + 1).padStart(2, "0")}_12-00-${String(s).padStart(4, "0")}`;
      children.push(sessionNode(id, name, s));
    }
    tree.push({ id, name: id, nodeType: "folder", children, sessionId: null, portName: null, startedAt: null });
  }
  return tree;
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

async function until(shown: () => boolean): Promise<void> {
  for (;;) {
    await nextFrame();
    if (shown()) return;
  }
}

const rowOf = (rowId: string) => document.querySelector(`.vx-vault-row[data-node-id="${CSS.escape(rowId)}"]`);
const painted = (rowId: string) => until(() => rowOf(rowId) !== null);
const menuShown = () => document.querySelector(".vx-vault-menu") !== null;

function stats(values: number[]) {
  const sorted = [...values].sort((a, b) => a - b);
  return { medianMs: sorted[Math.floor(sorted.length / 2)], minMs: sorted[0], maxMs: sorted[sorted.length - 1] };
}

async function benchVault(folders: number, sessionsPerFolder: number, runs: number) {
  const firstPaint: number[] = [];
  const changedRefresh: number[] = [];
  const answerSerialise: number[] = [];
  const contextMenu: number[] = [];
  for (let run = 0; run < runs; run++) {
    useVaultStore.getState().setVaultTree([]);
    answerSerialise.push(answerWith(makeTree(folders, sessionsPerFolder)));
    await nextFrame();
    const start = performance.now();
    await refreshVaultTree();
    await painted("Folder 000");
    firstPaint.push(performance.now() - start);

    // A new session in the first folder; the refresh runs 300 ms after the event.
    const changed = makeTree(folders, sessionsPerFolder, 1);
    const newest = changed[0]?.children[0]?.id ?? "";
    answerSerialise.push(answerWith(changed));
    await nextFrame();
    window.__velloxReceive?.(JSON.stringify({ kind: "event", event: "vault-changed", payload: null }));
    await painted(newest);
    changedRefresh.push(performance.now() - treeAskedAt);

    // A right click on a row with the whole tree shown, until its menu is painted; then it closes.
    const menuStart = performance.now();
    rowOf(newest)?.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: 40, clientY: 120 }));
    await until(menuShown);
    contextMenu.push(performance.now() - menuStart);
    document.body.dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    await until(() => !menuShown());
  }
  return {
    sessions: folders * sessionsPerFolder,
    folders,
    firstPaint: stats(firstPaint),
    changedRefresh: stats(changedRefresh),
    contextMenu: stats(contextMenu),
    // Not in the figures above: the stand-in's own JSON.stringify of the answer, done before each.
    answerSerialise: stats(answerSerialise),
  };
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { ipc?: { postMessage(message: string): void } } };
    __velloxReceive?: (message: string) => void;
    velloxVaultBench: { run: typeof benchVault };
  }
}

const noop = () => undefined;
createRoot(document.getElementById("root") as HTMLElement).render(
  <VaultBrowser
    sessionFoldersByPort={{}}
    activePortName={null}
    activePortBaud={0}
    onSessionActivate={noop}
    onStartLogging={noop}
    onError={noop}
    onDeleted={noop}
    onAutoLogSaved={noop}
    onAutoLogToggle={noop}
  />,
);
window.velloxVaultBench = { run: benchVault };

// The session pane as a window hosts it, for the tests beside it: the session put into the window's
// stores, the pane drawn on its key, the desktop window's native side in memory, and everything put
// back between cases.

import { act } from "react";
import { afterEach, beforeEach } from "vitest";
import { initialActiveSessionState, useActiveSessionStore } from "../store/activeSessionStore";
import { initialRecordingState, useRecordingStore } from "../store/recordingStore";
import { useSessionStore } from "../store/sessionStore";
import type { SessionRecord } from "../store/sessionTypes";
import { drawFramedViewsNow } from "../store/useFramedRecord";
import { useViewRoot } from "../views/byteViewTestKit";
import { showError } from "../../common/windowError";
import { SessionPane } from "./SessionPane";
import { NO_FOLDER_PARTS, PaneFolderContext, type PaneFolderParts } from "./sessionPaneProps";

const page = window as unknown as {
  webkit?: { messageHandlers: { ipc: { postMessage: (message: string) => void } } };
  __velloxReceive?: (message: string) => void;
};

export interface NativeCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** The native side in memory: every command the page sent, answered at once; `failing` ones are refused. */
export interface FakeNative {
  calls: NativeCall[];
  failing: Set<string>;
  /** While set, answers wait until `release` delivers them, oldest first. */
  holding: boolean;
  /** Delivers the answers held so far. */
  release: () => void;
  /** Delivers a native event to the page's listeners. */
  emit: (event: string, payload: unknown) => void;
}

export interface PaneSetup {
  /** Where the session records: now (`folder`), last (`lastFolder`), and why writes failed (`error`). */
  recording?: { folder?: string; lastFolder?: string; error?: string };
  /** The vault's parts the window puts around the pane. */
  folderParts?: PaneFolderParts;
}

export interface PaneKit {
  readonly container: HTMLDivElement;
  readonly native: FakeNative;
  /** Shows `session` in the pane: the same pane on every call of a case, as in the main window. */
  show: (session: SessionRecord, setup?: PaneSetup) => void;
  /** The session as the store holds it now. */
  record: (key: string) => SessionRecord | undefined;
  /** Each echoed send of every session, oldest first: its key, the text shown and the bytes written. */
  echoes: () => Array<[string, string, number[]]>;
  /** Lets the native side's answers arrive and the pane draw what followed. */
  settle: () => Promise<void>;
  text: () => string;
  button: (label: string) => HTMLButtonElement | undefined;
}

/** Registers a fake native side with the current test file, fresh for each case. */
export function useFakeNative(): FakeNative {
  const held: Array<() => void> = [];
  const native: FakeNative = {
    calls: [],
    failing: new Set(),
    holding: false,
    release: () => {
      for (const answer of held.splice(0)) answer();
    },
    emit: (event, payload) => act(() => page.__velloxReceive?.(JSON.stringify({ kind: "event", event, payload }))),
  };
  beforeEach(() => {
    native.calls = [];
    native.failing.clear();
    native.holding = false;
    held.length = 0;
    installNative(native, held);
  });
  afterEach(() => {
    delete page.webkit;
  });
  return native;
}

function installNative(native: FakeNative, held: Array<() => void>): void {
  page.webkit = {
    messageHandlers: {
      ipc: {
        postMessage(message) {
          const { id, cmd, args } = JSON.parse(message) as { id: number; cmd: string; args: Record<string, unknown> };
          native.calls.push({ cmd, args });
          const ok = !native.failing.has(cmd);
          const reply = { kind: "reply", id, ok, value: ok ? null : `${cmd} failed` };
          const answer = () => page.__velloxReceive?.(JSON.stringify(reply));
          if (native.holding) held.push(answer);
          else queueMicrotask(answer);
        },
      },
    },
  };
}

/** Lets the native side's answers arrive and the views draw what followed. */
export function settle(): Promise<void> {
  return act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
    drawFramedViewsNow();
  });
}

function putRecording(key: string, recording: PaneSetup["recording"] = {}): void {
  const { folder, lastFolder, error } = recording;
  const last = lastFolder ?? folder;
  useRecordingStore.setState({
    sessionFoldersByPort: folder === undefined ? {} : { [key]: folder },
    lastLoggingFolderByPort: last === undefined ? {} : { [key]: last },
    recordingErrorByPort: error === undefined ? {} : { [key]: error },
  });
}

/** Empties the window's stores and its local storage. */
export function resetWindow(): void {
  localStorage.clear();
  useSessionStore.setState({ availablePorts: [], sessions: new Map() });
  useRecordingStore.setState({ ...initialRecordingState });
  useActiveSessionStore.setState({ ...initialActiveSessionState });
  showError(null);
}

/** Registers the pane's root, a fake native side and the resets of the stores with the current test file. */
export function usePaneKit(): PaneKit {
  const view = useViewRoot();
  const native = useFakeNative();
  beforeEach(resetWindow);
  const sessions = () => useSessionStore.getState().sessions;
  return {
    get container() {
      return view.container;
    },
    native,
    show(session, setup = {}) {
      act(() => {
        useSessionStore.getState().putSession(session.portName, session);
        putRecording(session.portName, setup.recording);
        drawFramedViewsNow();
      });
      view.render(
        <PaneFolderContext value={setup.folderParts ?? NO_FOLDER_PARTS}>
          <SessionPane paneId="main-pane" sessionKey={session.portName} />
        </PaneFolderContext>,
      );
    },
    record: (key) => sessions().get(key),
    echoes: () =>
      [...sessions()].flatMap(([key, record]) => {
        const lines = record.lines.filter((line) => line.direction === "tx");
        const chunks = record.rawChunks.filter((chunk) => chunk.direction === "tx");
        return lines.map((line, i): [string, string, number[]] => [key, line.data, Array.from(chunks[i]?.bytes ?? [])]);
      }),
    settle,
    text: () => view.container.textContent ?? "",
    button: (label) => [...view.container.querySelectorAll("button")].find((b) => b.textContent === label),
  };
}

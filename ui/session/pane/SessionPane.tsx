// The view of one session: header (filter, rules, view modes, split,
// options), rules panel, body (one view or a split of two), stats bar, the
// notes and comments panels, and for a live session the recording bar. Its
// view choices live in a store of its own, shared with the header and the body;
// the session, its recording and the panel switches it reads from the window's
// stores, and it acts on the session through `sessionActions`.

import { use, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useShallow } from "zustand/react/shallow";
import { useStableObject } from "../../common/useStableObject";
import { useStore } from "zustand";
import type { ConsoleHandle } from "../console/ConsoleView";
import { HIGHLIGHT_RULES_SETTING } from "../console/highlightRules";
import { createLineFilter, filterCounter } from "../console/lineFilter";
import { useActiveSessionStore } from "../store/activeSessionStore";
import { useProgramReachable } from "../store/programLink";
import { folderOf, useRecordingStore } from "../store/recordingStore";
import type { SessionLine, SessionRecord } from "../store/sessionTypes";
import { useFramedRecord } from "../store/useFramedRecord";
import { startRecording, stopRecording } from "../sessionActions";
import { formatLineCount } from "../../common/format";
import type { PaneHostContext } from "../views/registry";
import type { PaneHeaderParts, PaneParts } from "./paneParts";
import { PaneFolderContext, type SessionPaneProps } from "./sessionPaneProps";
import { CLEAR_SCREEN_EVENT } from "./clearScreenEvent";
import { PaneFilterCountContext } from "./paneFilterCount";
import { createPaneViewStore, PaneStoreContext } from "./paneViewState";
import { RecordingBar } from "./RecordingBar";
import { SessionPaneBody } from "./SessionPaneBody";
import { SessionPaneHeader } from "./SessionPaneHeader";
import { StatsBar } from "./StatsBar";
import { useStoredSetting } from "../../common/storedSetting";
import { useNarrowPane } from "./usePaneWidth";
import { useExtractRules } from "../variables/useExtractRules";
import { useLiveVariables } from "../variables/useLiveVariables";
import { VariablesBar } from "../variables/VariablesBar";
import { PaneViewHosts } from "../views/PaneViewHosts";
import "./pane.css";

export type { SessionPaneProps } from "./sessionPaneProps";


function eventPaneId(event: Event): unknown {
  const detail: unknown = (event as CustomEvent<unknown>).detail;
  return typeof detail === "object" && detail !== null ? (detail as { paneId?: unknown }).paneId : undefined;
}

/** The pane of the session under `sessionKey`; nothing while the window holds no such session. */
export function SessionPane(props: SessionPaneProps) {
  const session = useFramedRecord(props.sessionKey);
  return session ? <ShownSession {...props} session={session} /> : null;
}

function ShownSession({ paneId, sessionKey, onPopOut, onSaveToVault, session }: SessionPaneProps & { session: SessionRecord }) {
  const folderParts = use(PaneFolderContext);
  const switches = useActiveSessionStore(
    useShallow((s) => ({
      showNotes: s.showNotes,
      showComments: s.showComments,
      onNotesToggle: s.toggleNotes,
      onCommentsToggle: s.toggleComments,
      setPlotChannels: s.setPlotChannels,
    })),
  );
  const recording = useRecordingStore(
    useShallow((s) => ({
      isLogging: Object.hasOwn(s.sessionFoldersByPort, sessionKey),
      folder: folderOf(s, sessionKey, session.status),
      lastLoggingFolder: s.lastLoggingFolderByPort[sessionKey] ?? null,
      recordingError: s.recordingErrorByPort[sessionKey] ?? null,
    })),
  );
  const isLive = session.status !== "historical";
  // A program that does not answer neither reads, sends nor records: nothing here claims it does.
  const reachable = useProgramReachable();
  const [store] = useState(createPaneViewStore);
  const filter = useStore(store, (state) => state.filter);
  // Sent lines keep their place in the recording's numbering; with local echo off they are only not shown.
  const hideSent = !useStore(store, (state) => state.options.localEcho);
  const [highlightRules, setHighlightRules] = useStoredSetting(HIGHLIGHT_RULES_SETTING);
  const rootRef = useRef<HTMLDivElement>(null);
  const consoleRef = useRef<ConsoleHandle>(null);
  const narrow = useNarrowPane(rootRef);
  const [extractRules, setExtractRules] = useExtractRules();
  const split = useStore(store, (state) => state.split);
  const selection = useStore(store, (state) => state.selection);
  const variables = useLiveVariables(sessionKey, session, extractRules);
  const selectedLine = selection?.key === sessionKey ? selection.lineIndex : null;
  const selectLine = useCallback(
    (lineIndex: number | null) => {
      store.getState().put("selection", lineIndex === null ? null : { key: sessionKey, lineIndex });
      if (lineIndex !== null) consoleRef.current?.scrollToLine(lineIndex);
    },
    [store, sessionKey],
  );
  const hostContext = useStableObject<PaneHostContext>({
    sessionKey,
    session,
    extractRules,
    setExtractRules,
    commentsByLine: folderParts.commentsByLine,
    selectedLine,
    selectLine,
    onChannelsChange: switches.setPlotChannels,
  });

  const lineFilter = useMemo(() => createLineFilter<SessionLine>(), []);
  // `_v` marks new content in the same (appended in place) line list.
  const filtered = useMemo(
    () => lineFilter(session.lines, filter.text, filter.isRegex, hideSent),
    [lineFilter, session.lines, session._v, filter.text, filter.isRegex, hideSent],
  );

  const markKey = `${sessionKey}\n${session.connectedAt}`;
  const clearScreen = useRef(() => {});
  clearScreen.current = () =>
    store.getState().put("screenMarks", (marks) => new Map(marks).set(markKey, session.nextLineIndex));

  useEffect(() => {
    const onClear = (event: Event) => {
      if (eventPaneId(event) === paneId) clearScreen.current();
    };
    window.addEventListener(CLEAR_SCREEN_EVENT, onClear);
    return () => window.removeEventListener(CLEAR_SCREEN_EVENT, onClear);
  }, [paneId]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.key !== "f") return;
      const box = rootRef.current?.querySelector<HTMLInputElement>("input[data-filter-box]");
      if (!box) return;
      event.preventDefault();
      box.focus();
      box.select();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  // Shown only beside a filter text; without one it stays the same, so the box is not drawn again
  // with every fold.
  const counter = filter.text === "" ? "" : filterCounter(filtered, session.lines.length);
  const filterInvalid = filtered.error !== null;
  const filterCount = useStableObject({ counter, invalid: filterInvalid });

  const goLive = useCallback(() => {
    store.getState().put("options", (o) => ({ ...o, autoScroll: true }));
    consoleRef.current?.scrollToBottom();
  }, [store]);
  const clearScreenNow = useCallback(() => clearScreen.current(), []);
  const isConnected = session.status === "connected" && reachable;
  const hasFolder = recording.folder !== null;
  const { showNotes, showComments, onNotesToggle, onCommentsToggle } = switches;
  const headerParts = useStableObject<PaneHeaderParts>({
    sessionKey,
    isLive,
    isConnected,
    narrow,
    hasFolder,
    showNotes,
    showComments,
    commentCount: folderParts.commentCount,
    onNotesToggle,
    onCommentsToggle,
    onPopOut,
    highlightRules,
    setHighlightRules,
    extractRules,
    setExtractRules,
    markKey,
    goLive,
    clearScreen: clearScreenNow,
  });
  const parts: PaneParts = {
    sessionKey,
    session,
    folderParts,
    isLive,
    isConnected,
    filtered,
    highlightRules,
    markKey,
    consoleRef,
    goLive,
  };
  const jumpToLine = useCallback(
    (lineIndex: number) => {
      store.getState().put("options", (o) => ({ ...o, autoScroll: false }));
      store.getState().put("selection", { key: sessionKey, lineIndex });
      consoleRef.current?.scrollToLine(lineIndex);
    },
    [store, sessionKey],
  );
  const recordingActions = useMemo(
    () => ({
      start: (folder: string) => void startRecording(sessionKey, folder),
      stop: () => void stopRecording(sessionKey),
    }),
    [sessionKey],
  );
  // Drawn again only when what they show changes, not with every fold.
  const { renderPanels } = folderParts;
  const panels = useMemo(() => renderPanels?.(jumpToLine), [renderPanels, jumpToLine]);

  return (
    <PaneStoreContext value={store}>
      <div className="vx-pane" ref={rootRef} data-pane-id={paneId}>
        <PaneFilterCountContext value={filterCount}>
          <SessionPaneHeader parts={headerParts} />
          {!split && variables.length > 0 && (
            <VariablesBar variables={variables} onJump={(lineIndex) => consoleRef.current?.scrollToLine(lineIndex)} />
          )}
          <PaneViewHosts context={hostContext}>
            <SessionPaneBody parts={parts} />
          </PaneViewHosts>
        </PaneFilterCountContext>
        <StatsBar session={session} isLive={isLive} />
        {panels}
        {isLive ? (
          <RecordingBar
            unreachable={!reachable}
            isLogging={recording.isLogging}
            folder={recording.folder}
            lastLoggingFolder={recording.lastLoggingFolder}
            recordingError={recording.recordingError}
            onSaveToVault={onSaveToVault}
            onStartLogging={recordingActions.start}
            onStopLogging={recordingActions.stop}
          />
        ) : (
          <div className="vx-recbar vx-historical">
            Read-only — historical session ({formatLineCount(session.lines.length)} lines)
          </div>
        )}
      </div>
    </PaneStoreContext>
  );
}

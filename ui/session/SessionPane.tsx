// The view of one session: header (filter, rules, view modes, split,
// options), rules panel, body (one view or a split of two), stats bar, and
// for a live session the recording bar.

import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { reset_port, send_break } from "../bindings/commands";
import type { PlotChannel } from "../shell/shellTypes";
import type { RawChunk, SessionLine, SessionRecord } from "./sessionTypes";
import { ConsoleView, type ConsoleHandle, type ConsoleViewProps } from "./ConsoleView";
import { FilterBox, type FilterState } from "./FilterBox";
import { HIGHLIGHT_RULES_KEY, isActiveRule, parseHighlightRules } from "./highlightRules";
import { HighlightRulesEditor } from "./HighlightRulesEditor";
import { InputBar } from "./InputBar";
import { InputModePicker, type InputMode } from "./InputModePicker";
import { createLineFilter, filterCounter } from "./lineFilter";
import { OptionsMenu, type PaneOptions } from "./OptionsMenu";
import { PaneHalf } from "./PaneHalf";
import { availableModes, effectiveMode, PANE_VIEWS, type PaneViewContext, type ViewModeId } from "./paneViews";
import { RecordingBar } from "./RecordingBar";
import { SplitView } from "./SplitView";
import { StatsBar } from "./StatsBar";
import { useStoredSetting } from "./storedSetting";
import { formatCount } from "./paneFormat";
import { useNarrowPane } from "./usePaneWidth";
import "./pane.css";

export interface SessionPaneProps {
  paneId: string;
  sessionKey: string;
  session: SessionRecord;
  rawChunks: RawChunk[];
  sessionFolderPath: string | null;
  isLogging: boolean;
  lastLoggingFolder: string | null;
  recordingError?: string | null;
  onClearBuffer: (sessionKey: string) => void;
  onAppendTx: (sessionKey: string, text: string, ts: number) => void;
  onError: (text: string) => void;
  onStartLogging: (folder: string) => void;
  onStopLogging: () => void;
  onSaveToVault?: () => void;
  onPopOut?: () => void;
  showNotes: boolean;
  showComments: boolean;
  onNotesToggle: () => void;
  onCommentsToggle: () => void;
  onPlotDataChange?: (channels: PlotChannel[]) => void;
}

export const CLEAR_SCREEN_EVENT = "serial:clear-screen";
const LIVE_CONSOLE_PADDING = 32;

function failureText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return String(error);
}

function eventPaneId(event: Event): unknown {
  const detail: unknown = (event as CustomEvent<unknown>).detail;
  return typeof detail === "object" && detail !== null ? (detail as { paneId?: unknown }).paneId : undefined;
}

export function SessionPane(props: SessionPaneProps) {
  const { paneId, sessionKey, session, onError } = props;
  const isLive = session.status !== "historical";
  const isConnected = session.status === "connected";

  const [filter, setFilter] = useState<FilterState>({ text: "", isRegex: false });
  const [options, setOptions] = useState<PaneOptions>({ autoScroll: true, showTimestamps: true, showAnsi: true, localEcho: true });
  // Clear Screen marks belong to the session they were set in; a port closed
  // and opened again is another session under the same key.
  const [screenMarks, setScreenMarks] = useState<ReadonlyMap<string, number>>(new Map());
  const [menuOpen, setMenuOpen] = useState(false);
  const [rulesOpen, setRulesOpen] = useState(false);
  const [highlightRules, setHighlightRules] = useStoredSetting(HIGHLIGHT_RULES_KEY, parseHighlightRules);
  const [inputMode, setInputMode] = useState<InputMode>("line");
  const [lineEnding, setLineEnding] = useState("\n");
  const [hexMode, setHexMode] = useState(false);
  const [viewMode, setViewMode] = useState<ViewModeId>("terminal");
  const [split, setSplit] = useState(false);
  const [topMode, setTopMode] = useState<ViewModeId>("plot");
  const [bottomMode, setBottomMode] = useState<ViewModeId>("terminal");
  const [splitRatio, setSplitRatio] = useState(0.5);
  const [selection, setSelection] = useState<{ key: string; lineIndex: number } | null>(null);
  const rootRef = useRef<HTMLDivElement>(null);
  const consoleRef = useRef<ConsoleHandle>(null);
  const narrow = useNarrowPane(rootRef);

  const lineFilter = useMemo(() => createLineFilter<SessionLine>(), []);
  // `_v` marks new content in the same (appended in place) line list.
  const filtered = useMemo(
    () => lineFilter(session.lines, filter.text, filter.isRegex),
    [lineFilter, session.lines, session._v, filter.text, filter.isRegex],
  );
  const filterActive = filter.text !== "";
  const counter = filterCounter(filtered, session.lines.length);

  const markKey = `${sessionKey}\n${session.connectedAt}`;
  const clearScreen = useRef(() => {});
  clearScreen.current = () => setScreenMarks((marks) => new Map(marks).set(markKey, session.nextLineIndex));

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

  const onAutoScrollChange = useCallback(
    (atBottom: boolean) => setOptions((o) => (o.autoScroll === atBottom ? o : { ...o, autoScroll: atBottom })),
    [],
  );
  const goLive = () => {
    setOptions((o) => ({ ...o, autoScroll: true }));
    consoleRef.current?.scrollToBottom();
  };
  const onLineClick = useCallback((lineIndex: number) => setSelection({ key: sessionKey, lineIndex }), [sessionKey]);

  const consoleProps: Omit<ConsoleViewProps, "ref"> = {
    lines: filtered.lines,
    version: session._v,
    status: session.status,
    autoScroll: options.autoScroll,
    onAutoScrollChange,
    showTimestamps: options.showTimestamps,
    showAnsi: options.showAnsi,
    highlight: filterActive ? filter : undefined,
    screenStartIndex: filterActive ? 0 : (screenMarks.get(markKey) ?? 0),
    highlightRules,
    highlightedLineIndex: selection?.key === sessionKey ? selection.lineIndex : null,
    onLineClick,
  };
  const viewContext: Omit<PaneViewContext, "placement"> = {
    sessionKey,
    session,
    rawChunks: props.rawChunks,
    isLive,
    isConnected,
    autoScroll: options.autoScroll,
    onAutoScrollChange,
    historicalWithoutBytes: session.status === "historical" && props.rawChunks.length === 0,
  };
  const filterBox = (withRules: boolean) => (
    <FilterBox filter={filter} onChange={setFilter} counter={counter} invalid={filtered.error !== null}>
      {withRules && (
        <button
          type="button"
          className={`vx-pane-button${rulesOpen ? " vx-pane-button-on" : ""}`}
          title="Highlight & variable rules"
          onClick={() => setRulesOpen((o) => !o)}
        >
          {rulesCount(highlightRules) > 0 ? `Rules · ${rulesCount(highlightRules)}` : "Rules"}
        </button>
      )}
    </FilterBox>
  );

  const fullMode = effectiveMode(viewMode, false);
  const fullView = fullMode === "terminal" ? undefined : PANE_VIEWS[fullMode];

  return (
    <div className="vx-pane" ref={rootRef} data-pane-id={paneId}>
      <div className="vx-pane-header">
        {!split && filterBox(true)}
        {!split && isLive && !options.autoScroll && (
          <button type="button" className="vx-pane-button vx-golive" title="Resume live scrolling" onClick={goLive}>
            ▶ Go Live
          </button>
        )}
        {!split && (
          <div className="vx-pane-modes">
            {availableModes(false).map((m) => (
              <button
                key={m.id}
                type="button"
                className={`vx-pane-button${m.id === fullMode ? " vx-pane-button-on" : ""}`}
                onClick={() => setViewMode(m.id)}
              >
                {m.label}
              </button>
            ))}
          </div>
        )}
        <span className="vx-pane-gap" />
        <button
          type="button"
          className={`vx-pane-button${split ? " vx-pane-button-on" : ""}`}
          title={split ? "Exit split view" : "Split into two panes"}
          onClick={() => setSplit((s) => !s)}
        >
          ⊟ Split
        </button>
        {!narrow && isLive && <InputModePicker mode={inputMode} onChange={setInputMode} disabled={!isConnected} />}
        {!narrow && props.onPopOut && (
          <button type="button" className="vx-pane-button" title="Pop out into its own window" onClick={props.onPopOut}>
            ⧉ Pop out
          </button>
        )}
        <div className="vx-menu-anchor">
          <button
            type="button"
            className="vx-pane-button"
            title="Pane options"
            data-options-toggle=""
            onClick={() => setMenuOpen((o) => !o)}
          >
            ⋯
          </button>
          {menuOpen && (
            <OptionsMenu
              onClose={() => setMenuOpen(false)}
              isLive={isLive}
              isConnected={isConnected}
              narrow={narrow}
              hasFolder={props.sessionFolderPath !== null}
              showNotes={props.showNotes}
              showComments={props.showComments}
              onNotesToggle={props.onNotesToggle}
              onCommentsToggle={props.onCommentsToggle}
              inputMode={inputMode}
              onInputModeChange={setInputMode}
              onPopOut={props.onPopOut}
              options={options}
              onOptionsChange={setOptions}
              lineEnding={lineEnding}
              onLineEndingChange={setLineEnding}
              onClearScreen={() => clearScreen.current()}
              onClearBuffer={() => {
                props.onClearBuffer(sessionKey);
                setScreenMarks((marks) => new Map(marks).set(markKey, 0));
              }}
              onResetPort={() => {
                reset_port(sessionKey).catch((error: unknown) => onError(failureText(error)));
              }}
              onSendBreak={() => {
                send_break(sessionKey).catch(() => {});
              }}
            />
          )}
        </div>
      </div>
      {!split && rulesOpen && (
        <div className="vx-rules-panel">
          <div className="vx-rules-tabs">
            <span className="vx-rules-tab vx-rules-tab-on">Highlights</span>
          </div>
          <HighlightRulesEditor rules={highlightRules} onChange={setHighlightRules} />
        </div>
      )}
      <div className="vx-pane-body">
        {split ? (
          <SplitView
            ratio={splitRatio}
            onRatioChange={setSplitRatio}
            top={
              <PaneHalf
                placement="top"
                mode={topMode}
                onModeChange={setTopMode}
                console={consoleProps}
                filterRow={filterBox(false)}
                showLive={isLive && !options.autoScroll}
                onGoLive={goLive}
                viewContext={viewContext}
              />
            }
            bottom={
              <PaneHalf
                placement="bottom"
                mode={bottomMode}
                onModeChange={setBottomMode}
                console={consoleProps}
                consoleRef={consoleRef}
                filterRow={filterBox(false)}
                showLive={isLive && !options.autoScroll}
                onGoLive={goLive}
                viewContext={viewContext}
              />
            }
          />
        ) : fullView ? (
          fullView.render({ ...viewContext, placement: "full" })
        ) : (
          <div className="vx-console-area">
            <ConsoleView {...consoleProps} paddingBottom={isLive ? LIVE_CONSOLE_PADDING : 0} ref={consoleRef} />
            {isLive && inputMode === "line" && (
              <InputBar
                portName={sessionKey}
                disabled={!isConnected}
                localEcho={options.localEcho}
                lineEnding={lineEnding}
                onLineEndingChange={setLineEnding}
                hexMode={hexMode}
                onHexModeChange={setHexMode}
                onSent={(text) => props.onAppendTx(sessionKey, text, Date.now())}
              />
            )}
          </div>
        )}
      </div>
      <StatsBar session={session} isLive={isLive} />
      {isLive ? (
        <RecordingBar
          isLogging={props.isLogging}
          folder={props.sessionFolderPath}
          lastLoggingFolder={props.lastLoggingFolder}
          recordingError={props.recordingError ?? null}
          onSaveToVault={props.onSaveToVault}
          onStartLogging={props.onStartLogging}
          onStopLogging={props.onStopLogging}
        />
      ) : (
        <div className="vx-recbar vx-historical">Read-only — historical session ({formatCount(session.lines.length)} lines)</div>
      )}
    </div>
  );
}

function rulesCount(rules: ReadonlyArray<{ enabled: boolean; pattern: string }>): number {
  return rules.filter(isActiveRule).length;
}

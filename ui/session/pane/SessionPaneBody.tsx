// The pane's body: the chosen view, the console with its input bar, or the split view of two halves.
import { useCallback } from "react";
import { showError } from "../../common/windowError";
import { ConsoleView, type ConsoleViewProps } from "../console/ConsoleView";
import { InputBar } from "../input/InputBar";
import { applyEchoBytes, applyEchoKey } from "../input/rawEcho";
import { RawKeyArea } from "../input/RawKeyArea";
import { echoSend } from "../sessionActions";
import type { RawKey } from "../input/rawKeyBytes";
import { effectiveMode, viewFor, type PaneViewContext } from "../views/registry";
import { PaneFilterBox } from "./PaneFilterBox";
import { PaneHalf } from "./PaneHalf";
import type { PaneParts } from "./paneParts";
import { usePanePut, usePaneView, usePaneViewStore } from "./paneViewState";
import { SplitView } from "./SplitView";

const LIVE_CONSOLE_PADDING = 32;

export function SessionPaneBody({ parts }: { parts: PaneParts }) {
  const { sessionKey, session, isLive, isConnected, folderParts } = parts;
  const filter = usePaneView("filter");
  const options = usePaneView("options");
  const screenMarks = usePaneView("screenMarks");
  const selection = usePaneView("selection");
  const split = usePaneView("split");
  const viewMode = usePaneView("viewMode");
  const topMode = usePaneView("topMode");
  const bottomMode = usePaneView("bottomMode");
  const splitRatio = usePaneView("splitRatio");
  const inputMode = usePaneView("inputMode");
  const lineEnding = usePaneView("lineEnding");
  const hexMode = usePaneView("hexMode");
  const echoBuffer = usePaneView("echoBuffer");
  const rawChosenAt = usePaneView("rawChosenAt");
  const put = usePanePut();
  const paneStore = usePaneViewStore();

  const onAutoScrollChange = useCallback(
    (atBottom: boolean) => put("options", (o) => (o.autoScroll === atBottom ? o : { ...o, autoScroll: atBottom })),
    [put],
  );
  const onLineEndingChange = useCallback((ending: string) => put("lineEnding", ending), [put]);
  const onHexModeChange = useCallback((on: boolean) => put("hexMode", on), [put]);
  const onSent = useCallback((text: string, written: Uint8Array) => echoSend(sessionKey, text, written), [sessionKey]);
  const onLineClick = useCallback(
    (lineIndex: number) => put("selection", { key: sessionKey, lineIndex }),
    [put, sessionKey],
  );

  const filterActive = filter.text !== "";
  const consoleProps: Omit<ConsoleViewProps, "ref"> = {
    lines: parts.filtered.lines,
    version: session._v,
    status: session.status,
    autoScroll: options.autoScroll,
    onAutoScrollChange,
    showTimestamps: options.showTimestamps,
    showAnsi: options.showAnsi,
    highlight: filterActive ? filter : undefined,
    screenStartIndex: filterActive ? 0 : (screenMarks.get(parts.markKey) ?? 0),
    highlightRules: parts.highlightRules,
    highlightedLineIndex: selection?.key === sessionKey ? selection.lineIndex : null,
    onLineClick,
    commentsByLine: folderParts.commentsByLine,
    onLineContextMenu: folderParts.onLineContextMenu,
  };
  const viewContext: Omit<PaneViewContext, "placement"> = {
    sessionKey,
    session,
    rawChunks: session.rawChunks,
    isLive,
    isConnected,
    autoScroll: options.autoScroll,
    onAutoScrollChange,
    historicalWithoutBytes: session.status === "historical" && session.rawChunks.length === 0,
    packetConfig: parts.packetConfig,
    onPacketConfigChange: parts.setPacketConfig,
    onError: showError,
  };
  const halfFilter = <PaneFilterBox withRules={false} activeRules={0} />;

  if (split) {
    const half = (placement: "top" | "bottom") => (
      <PaneHalf
        placement={placement}
        mode={placement === "top" ? topMode : bottomMode}
        onModeChange={(mode) => put(placement === "top" ? "topMode" : "bottomMode", mode)}
        console={consoleProps}
        consoleRef={placement === "bottom" ? parts.consoleRef : undefined}
        filterRow={halfFilter}
        showLive={isLive && !options.autoScroll}
        onGoLive={parts.goLive}
        viewContext={viewContext}
      />
    );
    return (
      <div className="vx-pane-body">
        <SplitView
          ratio={splitRatio}
          onRatioChange={(ratio) => put("splitRatio", ratio)}
          top={half("top")}
          bottom={half("bottom")}
        />
      </div>
    );
  }

  const fullMode = effectiveMode(viewMode, false);
  const fullView = viewFor(fullMode);
  // Read after the send's answer: the echo goes by the pane's choices of that moment.
  const onRawKeySent = (key: string, event: RawKey, written: readonly number[] | null) => {
    const { options: now, echoBuffer: buffer, echoWritten, put: putNow } = paneStore.getState();
    if (!now.localEcho) return;
    const step = applyEchoKey(buffer, event);
    const bytes = applyEchoBytes(echoWritten, event, written);
    putNow("echoBuffer", step.buffer);
    putNow("echoWritten", bytes.pending);
    if (step.line !== undefined) echoSend(key, step.line, bytes.line ?? []);
  };
  const consoleView = (
    <ConsoleView {...consoleProps} paddingBottom={isLive ? LIVE_CONSOLE_PADDING : 0} ref={parts.consoleRef} />
  );
  return (
    <div className="vx-pane-body">
      {fullView ? (
        fullView.render({ ...viewContext, placement: "full" })
      ) : (
        <div className="vx-console-area">
          {isLive && inputMode === "raw" ? (
            <RawKeyArea
              sessionKey={sessionKey}
              isConnected={isConnected}
              lineEnding={lineEnding}
              echoBuffer={echoBuffer}
              onKeySent={onRawKeySent}
              bannerAt={rawChosenAt}
            >
              {consoleView}
            </RawKeyArea>
          ) : (
            consoleView
          )}
          {isLive && inputMode === "line" && (
            <InputBar
              portName={sessionKey}
              disabled={!isConnected}
              localEcho={options.localEcho}
              lineEnding={lineEnding}
              onLineEndingChange={onLineEndingChange}
              hexMode={hexMode}
              onHexModeChange={onHexModeChange}
              onSent={onSent}
            />
          )}
        </div>
      )}
    </div>
  );
}

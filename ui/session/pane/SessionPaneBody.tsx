// The pane's body: the chosen view (with the input area when it shows the pane's lines), or the split
// view of two halves. The consoles among them read the pane's lines from its console context.
import { useCallback } from "react";
import { showError } from "../../common/windowError";
import { ConsolePaneContext, type ConsolePane } from "../console/consolePane";
import { effectiveMode, viewFor, type PaneViewContext } from "../views/registry";
import { PlacedView } from "./PlacedView";
import { PaneFilterBox } from "./PaneFilterBox";
import { PaneHalf } from "./PaneHalf";
import { PaneInputArea } from "./PaneInputArea";
import type { PaneParts } from "./paneParts";
import { usePanePut, usePaneView } from "./paneViewState";
import { SplitView } from "./SplitView";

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
  const newerBelow = usePaneView("newerBelow");
  const put = usePanePut();

  const onAutoScrollChange = useCallback(
    (atBottom: boolean) => put("options", (o) => (o.autoScroll === atBottom ? o : { ...o, autoScroll: atBottom })),
    [put],
  );
  const onLineClick = useCallback(
    (lineIndex: number) => put("selection", { key: sessionKey, lineIndex }),
    [put, sessionKey],
  );

  const filterActive = filter.text !== "";
  const consolePane: ConsolePane = {
    view: {
      lines: parts.filtered.lines,
      version: session._v,
      showTimestamps: options.showTimestamps,
      showAnsi: options.showAnsi,
      highlight: filterActive ? filter : undefined,
      screenStartIndex: filterActive ? 0 : (screenMarks.get(parts.markKey) ?? 0),
      highlightRules: parts.highlightRules,
      highlightedLineIndex: selection?.key === sessionKey ? selection.lineIndex : null,
      onLineClick,
      commentsByLine: folderParts.commentsByLine,
      onLineContextMenu: folderParts.onLineContextMenu,
    },
    handle: parts.consoleRef,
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
    onError: showError,
  };

  if (split) {
    const half = (placement: "top" | "bottom") => (
      <PaneHalf
        placement={placement}
        mode={placement === "top" ? topMode : bottomMode}
        onModeChange={(mode) => put(placement === "top" ? "topMode" : "bottomMode", mode)}
        filterRow={<PaneFilterBox withRules={false} activeRules={0} />}
        showLive={isLive && !options.autoScroll && newerBelow[placement]}
        onGoLive={parts.goLive}
        markKey={parts.markKey}
        viewContext={viewContext}
      />
    );
    return (
      <ConsolePaneContext value={consolePane}>
        <div className="vx-pane-body">
          <SplitView
            ratio={splitRatio}
            onRatioChange={(ratio) => put("splitRatio", ratio)}
            top={half("top")}
            bottom={half("bottom")}
          />
        </div>
      </ConsolePaneContext>
    );
  }

  const mode = effectiveMode(viewMode, false);
  const view = viewFor(mode);
  const drawn = <PlacedView markKey={parts.markKey} placement="full" mode={mode} context={viewContext} />;
  return (
    <ConsolePaneContext value={consolePane}>
      <div className="vx-pane-body">
        {view.showsLines ? (
          <PaneInputArea sessionKey={sessionKey} isLive={isLive} isConnected={isConnected}>
            {drawn}
          </PaneInputArea>
        ) : (
          drawn
        )}
      </div>
    </ConsolePaneContext>
  );
}

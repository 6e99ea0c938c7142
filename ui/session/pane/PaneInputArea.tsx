// The unsplit body of a view that shows the pane's lines: the view, in a live session wrapped in the
// raw-mode focus frame and echo bar while the input mode is raw, or followed by the input bar in line mode.

import { useCallback, type ReactNode } from "react";
import { InputBar } from "../input/InputBar";
import { applyEchoKey } from "../input/rawEcho";
import { RawKeyArea } from "../input/RawKeyArea";
import type { RawKey } from "../input/rawKeyBytes";
import { usePanePut, usePaneView, usePaneViewStore } from "./paneViewState";

interface PaneInputAreaProps {
  sessionKey: string;
  isLive: boolean;
  isConnected: boolean;
  children: ReactNode;
}

export function PaneInputArea({ sessionKey, isLive, isConnected, children }: PaneInputAreaProps) {
  const inputMode = usePaneView("inputMode");
  const lineEnding = usePaneView("lineEnding");
  const hexMode = usePaneView("hexMode");
  const echoBuffer = usePaneView("echoBuffer");
  const rawChosenAt = usePaneView("rawChosenAt");
  const put = usePanePut();
  const paneStore = usePaneViewStore();

  const onLineEndingChange = useCallback((ending: string) => put("lineEnding", ending), [put]);
  const onHexModeChange = useCallback((on: boolean) => put("hexMode", on), [put]);
  // The echo bar shows what was typed since the last Enter; the keys themselves reach the lines as the
  // native side tells every window of them. Read after the send's answer: it goes by the pane's
  // choices of that moment.
  const onRawKeySent = (_key: string, event: RawKey) => {
    const { options: now, echoBuffer: buffer, put: putNow } = paneStore.getState();
    if (!now.localEcho) return;
    putNow("echoBuffer", applyEchoKey(buffer, event));
  };

  return (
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
          {children}
        </RawKeyArea>
      ) : (
        children
      )}
      {isLive && inputMode === "line" && (
        <InputBar
          portName={sessionKey}
          disabled={!isConnected}
          lineEnding={lineEnding}
          onLineEndingChange={onLineEndingChange}
          hexMode={hexMode}
          onHexModeChange={onHexModeChange}
        />
      )}
    </div>
  );
}

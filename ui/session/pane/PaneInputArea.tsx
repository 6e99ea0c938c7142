// The unsplit body of a view that shows the pane's lines: the view, in a live session wrapped in the
// raw-mode focus frame and echo bar while the input mode is raw, or followed by the input bar in line mode.

import { useCallback, type ReactNode } from "react";
import { InputBar } from "../input/InputBar";
import { applyEchoBytes, applyEchoKey } from "../input/rawEcho";
import { RawKeyArea } from "../input/RawKeyArea";
import type { RawKey } from "../input/rawKeyBytes";
import { echoSend } from "../sessionActions";
import { usePanePut, usePaneView, usePaneViewStore } from "./paneViewState";

interface PaneInputAreaProps {
  sessionKey: string;
  isLive: boolean;
  isConnected: boolean;
  children: ReactNode;
}

export function PaneInputArea({ sessionKey, isLive, isConnected, children }: PaneInputAreaProps) {
  const options = usePaneView("options");
  const inputMode = usePaneView("inputMode");
  const lineEnding = usePaneView("lineEnding");
  const hexMode = usePaneView("hexMode");
  const echoBuffer = usePaneView("echoBuffer");
  const rawChosenAt = usePaneView("rawChosenAt");
  const put = usePanePut();
  const paneStore = usePaneViewStore();

  const onLineEndingChange = useCallback((ending: string) => put("lineEnding", ending), [put]);
  const onHexModeChange = useCallback((on: boolean) => put("hexMode", on), [put]);
  const onSent = useCallback((text: string, written: Uint8Array) => echoSend(sessionKey, text, written), [sessionKey]);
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
          localEcho={options.localEcho}
          lineEnding={lineEnding}
          onLineEndingChange={onLineEndingChange}
          hexMode={hexMode}
          onHexModeChange={onHexModeChange}
          onSent={onSent}
        />
      )}
    </div>
  );
}

// Raw mode of the console: the area takes the keyboard, and every key press goes to the port at once
// as the bytes a serial terminal sends; a banner announces the mode and an echo bar shows what was typed.

import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { sendPayload, sendsInOrder } from "../sender";
import { rawKeyBytes, type RawKey } from "./rawKeyBytes";
import "./rawKeyArea.css";

const BANNER_MS = 3000;

export interface RawKeyAreaProps {
  sessionKey: string;
  isConnected: boolean;
  lineEnding: string;
  /** The text typed since the last Enter, shown in the echo bar. */
  echoBuffer: string;
  /** A key press whose bytes were written (`written`), or failed to be (null): the pane folds it into its echo. */
  onKeySent: (sessionKey: string, key: RawKey, written: readonly number[] | null) => void;
  /** When raw mode was last chosen (ms); the banner shows for three seconds after it. */
  bannerAt: number;
  children: ReactNode;
}

function useBanner(bannerAt: number): boolean {
  const [shown, setShown] = useState(() => Date.now() - bannerAt < BANNER_MS);
  useEffect(() => {
    const left = bannerAt + BANNER_MS - Date.now();
    setShown(left > 0);
    if (left <= 0) return;
    const timer = window.setTimeout(() => setShown(false), left);
    return () => window.clearTimeout(timer);
  }, [bannerAt]);
  return shown;
}

export function RawKeyArea(props: RawKeyAreaProps) {
  const { echoBuffer } = props;
  const [focused, setFocused] = useState(false);
  const areaRef = useRef<HTMLDivElement>(null);
  const banner = useBanner(props.bannerAt);
  // Typed keys must reach the port as typed.
  const [sendInOrder] = useState(() => sendsInOrder());

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const { sessionKey, isConnected, lineEnding, onKeySent } = props;
    if (!isConnected) return;
    const key: RawKey = { key: event.key, ctrlKey: event.ctrlKey, metaKey: event.metaKey, altKey: event.altKey };
    const bytes = rawKeyBytes(key, lineEnding);
    if (bytes === null) return;
    event.preventDefault();
    // The key went to the device; the window's own shortcuts must not act on it as well.
    event.stopPropagation();
    void sendInOrder(() => sendPayload(sessionKey, { kind: "bytes", bytes })).then(
      () => onKeySent(sessionKey, key, bytes),
      () => onKeySent(sessionKey, key, null),
    );
  };

  const idleText = focused ? "typing…" : "click to focus";
  return (
    <div
      ref={areaRef}
      className={`vx-raw-area${focused ? " vx-raw-focused" : ""}`}
      tabIndex={0}
      data-raw-area=""
      onKeyDown={onKeyDown}
      onFocus={(event) => {
        // The console inside can take the focus on a click (it scrolls by keys in line mode); the area
        // takes it back, so its frame is the one focus mark and keys reach the device, not the list.
        if (event.target !== areaRef.current) areaRef.current?.focus({ preventScroll: true });
        setFocused(true);
      }}
      onBlur={(event) => {
        if (!areaRef.current?.contains(event.relatedTarget as Node | null)) setFocused(false);
      }}
    >
      {banner && (
        <div className="vx-raw-banner" role="status">
          <span className="vx-raw-label">RAW</span>
          Every keystroke is now sent immediately as a byte
        </div>
      )}
      {props.children}
      <div className="vx-raw-echo" data-testid="raw-echo">
        <span className="vx-raw-label">RAW</span>
        <span className={echoBuffer === "" ? "vx-raw-idle" : "vx-raw-typed"}>{echoBuffer === "" ? idleText : echoBuffer}</span>
        {echoBuffer !== "" && <span className="vx-raw-hint">↵ to echo</span>}
      </div>
    </div>
  );
}

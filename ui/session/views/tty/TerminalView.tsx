// A terminal emulator bound to one port: received bytes go straight to the
// screen, every keystroke goes to the port at once.

import { useEffect, useRef } from "react";
import { Terminal } from "@xterm/xterm";
import { FitAddon } from "@xterm/addon-fit";
import { WebglAddon } from "@xterm/addon-webgl";
import "@xterm/xterm/css/xterm.css";
import "./terminal.css";
import { open_external_url } from "../../../bindings/commands";
import { errorText } from "../../../common/errorText";
import { sendPayload, sendsInOrder } from "../../sender";
import { sessionChunkFeed, type TerminalFeed } from "./terminalFeed";
import { terminalInputBytes } from "./terminalInput";
import { terminalPacer } from "./terminalPacer";
import { readTtyFontSize, readTtyTheme, TTY_FONT_FAMILY } from "./ttyTheme";

export interface TerminalViewProps {
  /** The live session's key; null for a reopened recording. */
  portName: string | null;
  connected: boolean;
  /** Writes typed bytes to the port; sends them to `portName`, unechoed, when not given. */
  send?: (bytes: number[]) => unknown;
  /** Received bytes; read once when the terminal starts. The session's chunks in the store when not given. */
  feed?: TerminalFeed;
  /** Told why a link the device printed was not opened. */
  onError?: (text: string) => void;
}

const SCROLLBACK_LINES = 10_000;

// Cells are measured when the terminal opens, so the font must be there first.
async function fontsReady(size: number): Promise<void> {
  try {
    await document.fonts.load(`${size}px "IBM Plex Mono"`);
    await document.fonts.ready;
  } catch {
    // A missing font only means the fallback font is measured.
  }
}

function attachGpuRenderer(term: Terminal): void {
  try {
    const webgl = new WebglAddon();
    webgl.onContextLoss(() => webgl.dispose());
    term.loadAddon(webgl);
  } catch {
    // Without a GL context the default renderer stays.
  }
}

export function TerminalView(props: TerminalViewProps) {
  const containerRef = useRef<HTMLDivElement>(null);
  // Read when a key is typed or data arrives, not when the terminal starts.
  const live = useRef(props);
  live.current = props;

  useEffect(() => {
    const container = containerRef.current;
    if (!container) return;
    let ended = false;
    const cleanups: (() => void)[] = [];

    void (async () => {
      const fontSize = readTtyFontSize();
      await fontsReady(fontSize);
      if (ended) return;

      const term = new Terminal({
        convertEol: true,
        cursorBlink: true,
        scrollback: SCROLLBACK_LINES,
        fontFamily: TTY_FONT_FAMILY,
        fontSize,
        theme: readTtyTheme(),
        // A link the device prints is the device's word, not ours: it opens only where every other
        // external link may go, and the native side's check says where that is.
        linkHandler: {
          activate: (_event, url) => {
            open_external_url(url).catch((error: unknown) => live.current.onError?.(errorText(error)));
          },
        },
      });
      cleanups.push(() => term.dispose());
      const fit = new FitAddon();
      term.loadAddon(fit);
      term.open(container);
      attachGpuRenderer(term);
      const refit = () => {
        try {
          fit.fit();
        } catch {
          // A hidden or zero-sized container cannot be fitted; the next resize tries again.
        }
      };
      refit();
      term.focus();

      const resize = new ResizeObserver(refit);
      resize.observe(container);
      cleanups.push(() => resize.disconnect());
      const themeWatch = new MutationObserver(() => {
        term.options.theme = readTtyTheme();
      });
      themeWatch.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
      cleanups.push(() => themeWatch.disconnect());

      // Keys typed faster than the port answers (a paste, a scanner, an auto-typer) must reach it as typed.
      const sendInOrder = sendsInOrder();
      const typed = term.onData((text) => {
        const { portName, connected, send } = live.current;
        if (portName === null || !connected) return;
        const bytes = terminalInputBytes(text);
        const write = send ?? ((b: number[]) => sendPayload(portName, { kind: "bytes", bytes: b }));
        sendInOrder(async () => write(bytes)).catch(() => {});
      });
      cleanups.push(() => typed.dispose());

      const feed = live.current.feed ?? sessionChunkFeed(() => live.current.portName);
      const pacer = terminalPacer(term);
      cleanups.push(() => pacer.dispose());
      const stop = await Promise.resolve(feed((bytes) => pacer.write(bytes))).catch(() => null);
      if (stop === null) return;
      // A subscription that completes after the view is gone is released at once.
      if (ended) stop();
      else cleanups.push(stop);
    })();

    return () => {
      ended = true;
      for (const cleanup of cleanups.splice(0).reverse()) cleanup();
    };
  }, []);

  return <div className="tty-view" ref={containerRef} />;
}

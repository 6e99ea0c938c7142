// The engine of one macro panel: it sends through the panel's latest props,
// disarms everything when the panel can no longer send and whatever the list
// no longer holds, and stops its timers when the panel goes.

import { useCallback, useEffect, useRef, useState } from "react";
import type { Macro } from "../bindings/records";
import type { Payload } from "../session/sender";
import { macroSendData } from "./macroCodec";
import { MacroEngine } from "./macroEngine";
import { useMacroStore } from "./macroStore";

export interface MacroSendProps {
  /** The main window has an active session and it is connected. */
  canSend: boolean;
  /** The active session's key while it is connected, else null. */
  activePortName: string | null;
  /**
   * The shell's send action: the decoded payload to the active session, echoed there as one
   * transmit line with `echoText` (the payload as typed). It reports its own failures.
   */
  onSend: (payload: Payload) => Promise<void>;
}

export interface PanelEngine {
  engine: MacroEngine;
  /** The ids of the armed macros, new on every change. */
  armed: ReadonlySet<string>;
  /** Sends one macro now, when the panel can send. */
  sendMacro: (macro: Macro) => void;
}

export function useMacroEngine(props: MacroSendProps, macros: readonly Macro[]): PanelEngine {
  const [armed, setArmed] = useState<ReadonlySet<string>>(() => new Set());

  // Timers and event callbacks read the props of the latest render.
  const latest = useRef(props);
  latest.current = props;

  const sendMacro = useCallback((macro: Macro) => {
    const { canSend, activePortName, onSend } = latest.current;
    if (!canSend || activePortName === null) return;
    void onSend(macroSendData(macro));
  }, []);

  const [engine] = useState(
    () =>
      new MacroEngine({
        canSend: () => latest.current.canSend && latest.current.activePortName !== null,
        activePort: () => latest.current.activePortName,
        macros: () => useMacroStore.getState().macros,
        send: (macro) => sendMacro(macro),
        changed: () => setArmed(new Set(engine.armed)),
      }),
  );

  useEffect(() => () => engine.dispose(), [engine]);
  useEffect(() => engine.connectionChanged(), [engine, props.canSend, props.activePortName]);
  useEffect(() => engine.keepOnly(macros), [engine, macros]);

  return { engine, armed, sendMacro };
}

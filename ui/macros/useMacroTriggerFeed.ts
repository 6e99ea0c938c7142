// The panel's own subscription to received data: every "serial-data" chunk goes
// to its engine, which tests the armed triggers on the active port's data. A
// port's unfinished line ends where the console's ends too: at lost bytes, and
// when its session closes.

import { useEffect } from "react";
import { on_serial_data, on_serial_data_dropped } from "../bindings/events";
import { subscriptions } from "../common/subscriptions";
import { useSessionStore } from "../session/store/sessionStore";
import type { MacroEngine } from "./macroEngine";

export function useMacroTriggerFeed(engine: MacroEngine): void {
  useEffect(() => {
    const { keep, add, stopAll } = subscriptions();
    keep(on_serial_data((payload) => engine.receive(payload)));
    keep(on_serial_data_dropped((payload) => engine.lineCut(payload.port)));
    add(
      useSessionStore.subscribe((state, before) => {
        if (state.sessions === before.sessions) return;
        for (const key of before.sessions.keys()) if (!state.sessions.has(key)) engine.lineCut(key);
      }),
    );
    return stopAll;
  }, [engine]);
}

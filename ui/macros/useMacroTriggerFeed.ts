// The panel's own subscription to received data: every "serial-data" chunk goes
// to its engine, which tests the armed triggers on the active port's data.

import { useEffect } from "react";
import { on_serial_data } from "../bindings/events";
import type { MacroEngine } from "./macroEngine";

export function useMacroTriggerFeed(engine: MacroEngine): void {
  useEffect(() => {
    let stop: (() => void) | undefined;
    let gone = false;
    void on_serial_data((payload) => engine.receive(payload)).then(
      (unlisten) => {
        if (gone) unlisten();
        else stop = unlisten;
      },
      () => undefined,
    );
    return () => {
      gone = true;
      stop?.();
    };
  }, [engine]);
}

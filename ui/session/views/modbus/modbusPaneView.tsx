// The Modbus view as the session pane draws it (a reopened recording holds baud rate 0).

import type { PaneViewContext } from "../paneView";
import { ModbusView } from "./ModbusView";

export function modbusPaneView(context: PaneViewContext) {
  return (
    <ModbusView
      key={context.sessionKey}
      chunks={context.rawChunks}
      baudRate={context.session.baudRate}
      autoScroll={context.autoScroll}
      isHistorical={context.historicalWithoutBytes}
      onAutoScrollChange={context.onAutoScrollChange}
    />
  );
}

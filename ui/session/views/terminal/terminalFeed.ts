// Where the terminal's received bytes come from. The view writes only what
// arrives while it is open; the default feed listens to "serial-data" itself.

import { on_serial_data } from "../../../bindings/events";
import { parseHexBytes } from "../byteText";

/** Starts handing received bytes to `write`; resolves to the function that stops it. */
export type TerminalFeed = (write: (bytes: Uint8Array) => void) => Promise<() => void> | (() => void);

/** Bytes of every "serial-data" payload of the port `portName()` names when the payload arrives. */
export function serialDataFeed(portName: () => string | null): TerminalFeed {
  return (write) =>
    on_serial_data((payload) => {
      const port = portName();
      // The bytes come from the payload's hex, never its text: invalid UTF-8 must reach the screen as sent.
      if (port !== null && payload.port === port) write(Uint8Array.from(parseHexBytes(payload.hex)));
    });
}

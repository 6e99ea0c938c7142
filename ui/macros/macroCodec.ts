// How a macro's payload is decoded for sending: the escapes of a text payload,
// the numbers of a hex payload.

import type { Macro } from "../bindings/records";
import type { Payload } from "../session/sender";
import { decodeMacroEscapes } from "./macroEscapes";
import { macroPayloadMode } from "./macroModes";

const HEX_PREFIX = /^([+-]?)(0[xX])?/;
const HEX_DIGITS = /^[0-9a-fA-F]+/;

/**
 * The numbers of a hex payload: each white-space separated token read as a
 * hexadecimal integer from its start (an optional sign and "0x", then the
 * digits that follow); tokens with no digit there are dropped. Values are not
 * range-checked here: the send command refuses anything that is not a byte.
 */
export function parseMacroHex(payload: string): number[] {
  const values: number[] = [];
  for (const token of payload.split(/\s+/)) {
    const prefix = HEX_PREFIX.exec(token)!;
    const digits = HEX_DIGITS.exec(token.slice(prefix[0].length));
    if (digits === null) continue;
    const value = parseInt(digits[0], 16);
    values.push(prefix[1] === "-" ? -value : value);
  }
  return values;
}

/** What sending a macro hands to the shell's send action, beside the payload as typed. */
export function macroSendData(macro: Pick<Macro, "mode" | "payload">): Payload {
  return macroPayloadMode(macro) === "hex"
    ? { kind: "bytes", bytes: parseMacroHex(macro.payload) }
    : { kind: "text", data: decodeMacroEscapes(macro.payload) };
}
